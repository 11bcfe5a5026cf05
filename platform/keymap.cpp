// platform/keymap.cpp: the US PC keyboard's codes and the key-script parser.
#include "platform/keymap.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pc {
namespace {

// Turns characters, key names and key scripts into PcKey records that hold the bytes a keyboard
// sends on press and on release. parse_key_script reads its text from left to right and gets each
// key from key_for_name or key_for_ascii; both build their answers with the small makers below,
// which fill a KeyBuilder. Printable characters and Ctrl letters share one table, so their codes
// stand in one place. The script clock passes from call to call in the caller's time_ms.
constexpr uint8_t kCtrl = 0x1D;
constexpr uint8_t kLeftShift = 0x2A;
constexpr uint8_t kAlt = 0x38;
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kExtended = 0xE0;

// Set-1 make codes of the main block: {code, unshifted character, shifted character}.
struct MainKey {
  uint8_t make;
  char plain;
  char shifted;
};
// Letters must stand in lower case in the plain column, since make_of_letter searches only that
// one.
constexpr MainKey kMainKeys[] = {
    {0x02, '1', '!'},  {0x03, '2', '@'},  {0x04, '3', '#'},  {0x05, '4', '$'}, {0x06, '5', '%'},
    {0x07, '6', '^'},  {0x08, '7', '&'},  {0x09, '8', '*'},  {0x0A, '9', '('}, {0x0B, '0', ')'},
    {0x0C, '-', '_'},  {0x0D, '=', '+'},  {0x10, 'q', 'Q'},  {0x11, 'w', 'W'}, {0x12, 'e', 'E'},
    {0x13, 'r', 'R'},  {0x14, 't', 'T'},  {0x15, 'y', 'Y'},  {0x16, 'u', 'U'}, {0x17, 'i', 'I'},
    {0x18, 'o', 'O'},  {0x19, 'p', 'P'},  {0x1A, '[', '{'},  {0x1B, ']', '}'}, {0x1E, 'a', 'A'},
    {0x1F, 's', 'S'},  {0x20, 'd', 'D'},  {0x21, 'f', 'F'},  {0x22, 'g', 'G'}, {0x23, 'h', 'H'},
    {0x24, 'j', 'J'},  {0x25, 'k', 'K'},  {0x26, 'l', 'L'},  {0x27, ';', ':'}, {0x28, '\'', '"'},
    {0x29, '`', '~'},  {0x2B, '\\', '|'}, {0x2C, 'z', 'Z'},  {0x2D, 'x', 'X'}, {0x2E, 'c', 'C'},
    {0x2F, 'v', 'V'},  {0x30, 'b', 'B'},  {0x31, 'n', 'N'},  {0x32, 'm', 'M'}, {0x33, ',', '<'},
    {0x34, '.', '>'},  {0x35, '/', '?'},  {0x39, ' ', ' '},
};

// Collects the bytes of one key in the order given. Nothing checks the room: each direction holds
// at most six bytes, and the longest sequence here, Ctrl-Break going down, takes five.
class KeyBuilder {
 public:
  KeyBuilder(KeyDelivery delivery, uint8_t ascii, uint8_t scan) {
    key_.delivery = delivery;
    key_.ascii = ascii;
    key_.scan = scan;
  }
  KeyBuilder& down(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) key_.make[key_.make_size++] = c;
    return *this;
  }
  KeyBuilder& up(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) key_.brk[key_.break_size++] = c;
    return *this;
  }
  PcKey get() const { return key_; }

 private:
  PcKey key_;
};

// The break code is the make code with the top bit set: 'a' sends 1E going down and 9E coming up.
PcKey plain_key(uint8_t ascii, uint8_t make) {
  return KeyBuilder(KeyDelivery::Keystroke, ascii, make).down({make}).up({static_cast<uint8_t>(make | kBreakBit)}).get();
}

// Shift encloses the key, going down first and coming up last, so that a program tracking port
// bytes sees it held throughout: 'A' sends 2A 1E, then 9E AA.
PcKey shifted_key(uint8_t ascii, uint8_t make) {
  return KeyBuilder(KeyDelivery::Keystroke, ascii, make)
      .down({kLeftShift, make})
      .up({static_cast<uint8_t>(make | kBreakBit), static_cast<uint8_t>(kLeftShift | kBreakBit)})
      .get();
}

// Nested like shifted_key. The scan code stays that of the key itself: Ctrl-C has ASCII 3, scan
// 2E, and sends 1D 2E, then AE 9D.
PcKey ctrl_key(uint8_t ascii, uint8_t make) {
  return KeyBuilder(KeyDelivery::Keystroke, ascii, make)
      .down({kCtrl, make})
      .up({static_cast<uint8_t>(make | kBreakBit), static_cast<uint8_t>(kCtrl | kBreakBit)})
      .get();
}

// Grey cursor-block keys: extended keystroke (ASCII 0), E0-prefixed make and break.
PcKey grey_key(uint8_t make) {
  // The prefix goes before the break code as well, so Up sends E0 48, then E0 C8. The keystroke's
  // scan code leaves the prefix out.
  return KeyBuilder(KeyDelivery::Keystroke, 0, make)
      .down({kExtended, make})
      .up({kExtended, static_cast<uint8_t>(make | kBreakBit)})
      .get();
}

// Takes n from 1 to 12, which the caller checks. F1 to F10 run on from 3B and use the make code as
// scan code; F11 and F12 lie elsewhere and have the two apart: F12 has make 58 but scan 86.
PcKey function_key(int n) {
  const uint8_t make = static_cast<uint8_t>(n <= 10 ? 0x3B + n - 1 : 0x57 + n - 11);
  const uint8_t scan = static_cast<uint8_t>(n <= 10 ? make : 0x85 + n - 11);
  return KeyBuilder(KeyDelivery::Keystroke, 0, scan).down({make}).up({static_cast<uint8_t>(make | kBreakBit)}).get();
}

// Wants a lower-case letter; an upper-case one finds nothing. Both callers dereference the result
// unchecked, so they must pass 'a' to 'z'.
std::optional<uint8_t> make_of_letter(char letter) {
  for (const MainKey& k : kMainKeys) {
    if (k.plain == letter) return k.make;
  }
  return std::nullopt;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal reads as many characters from b as a has. The
  // casts keep negative char values away from tolower, for which they are undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<PcKey> key_for_ascii(uint8_t code) {
  // Codes with a key of their own, or whose Ctrl partner is no letter, must be taken out before
  // the letter arithmetic below.
  switch (code) {
    case 0: return std::nullopt;
    case 8: return plain_key(8, 0x0E);
    case 9: return plain_key(9, 0x0F);
    case 13: return plain_key(13, 0x1C);
    case 27: return plain_key(27, 0x01);
    case 0x1C: return ctrl_key(code, 0x2B);  // Ctrl-backslash
    case 0x1D: return ctrl_key(code, 0x1B);  // Ctrl-]
    case 0x1E: return ctrl_key(code, 0x07);  // Ctrl-^ (Ctrl-6)
    case 0x1F: return ctrl_key(code, 0x0C);  // Ctrl-_ (Ctrl-minus)
    case 0x7F: return ctrl_key(code, 0x0E);  // Ctrl-Bksp
    default: break;
  }
  // Codes 1 to 26 remain here, less 8, 9 and 13. Code 7 becomes 'a' + 6, which is 'g', so Ctrl-G
  // with make 22.
  if (code < 0x1B) return ctrl_key(code, *make_of_letter(static_cast<char>('a' + code - 1)));
  if (code >= 0x80) {
    // Alt+numpad: the keystroke (code, scan 0) arrives as Alt comes up.
    return KeyBuilder(KeyDelivery::Keystroke, code, 0).down({kAlt}).up({kAlt | kBreakBit}).get();
  }
  // The plain column is tried first, so space, which is the same in both columns, is typed without
  // Shift. The table covers 20 to 7E in full, so only code 0 has no key.
  for (const MainKey& k : kMainKeys) {
    if (k.plain == static_cast<char>(code)) return plain_key(code, k.make);
    if (k.shifted == static_cast<char>(code)) return shifted_key(code, k.make);
  }
  return std::nullopt;
}

std::optional<PcKey> key_for_name(std::string_view name) {
  struct Named {
    std::string_view name;
    PcKey key;
  };
  static const Named kNamed[] = {
      {"Enter", plain_key(13, 0x1C)},
      {"Esc", plain_key(27, 0x01)},
      {"Bksp", plain_key(8, 0x0E)},
      {"Tab", plain_key(9, 0x0F)},
      {"Space", plain_key(' ', 0x39)},
      {"Up", grey_key(0x48)},
      {"Down", grey_key(0x50)},
      {"Left", grey_key(0x4B)},
      {"Right", grey_key(0x4D)},
      {"Home", grey_key(0x47)},
      {"End", grey_key(0x4F)},
      {"PgUp", grey_key(0x49)},
      {"PgDn", grey_key(0x51)},
      {"Ins", grey_key(0x52)},
      {"Del", grey_key(0x53)},
      {"Shift", KeyBuilder(KeyDelivery::PortOnly, 0, kLeftShift).down({kLeftShift}).up({kLeftShift | kBreakBit}).get()},
      {"Alt", KeyBuilder(KeyDelivery::PortOnly, 0, kAlt).down({kAlt}).up({kAlt | kBreakBit}).get()},
      // The break key sends its whole E0 46 E0 C6 sequence on the way down, inside Ctrl.
      {"Ctrl-Break", KeyBuilder(KeyDelivery::CtrlBreak, 0, 0)
                         .down({kCtrl, kExtended, 0x46, kExtended, 0xC6})
                         .up({kCtrl | kBreakBit})
                         .get()},
  };
  for (const Named& n : kNamed) {
    if (equal_ignoring_case(n.name, name)) return n.key;
  }
  // The whole rest of the name must be a number from 1 to 12 without a leading zero: F12 passes,
  // while F01, F13 and F1x do not.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 12 && name[1] != '0') {
      return function_key(n);
    }
  }
  // Gives the letter key even where key_for_ascii picks another: Ctrl-H is ASCII 8 on the H key
  // (make 23), while code 8 is Bksp (make 0E).
  if (name.size() == 6 && equal_ignoring_case(name.substr(0, 5), "Ctrl-") &&
      std::isalpha(static_cast<unsigned char>(name[5]))) {
    const int letter = std::tolower(static_cast<unsigned char>(name[5]));
    return ctrl_key(static_cast<uint8_t>(letter - 'a' + 1), *make_of_letter(static_cast<char>(letter)));
  }
  return std::nullopt;
}

bool parse_key_script(std::string_view text, std::vector<ScriptKey>& keys, uint64_t& time_ms,
                      std::string* error) {
  // Keys and time are gathered in locals and handed over only at the end, so a fault leaves both
  // keys and time_ms as they were. Starting from 0, "a@500b<Enter>" puts a at 0 and both b and
  // Enter at 500, and leaves time_ms at 500.
  std::vector<ScriptKey> parsed;
  uint64_t now = time_ms;
  auto fail = [&](size_t at, const std::string& why) {
    if (error != nullptr) *error = "at offset " + std::to_string(at) + ": " + why;
    return false;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char c = text[pos];
    if (c == '\n' || c == '\r') {
      ++pos;
      continue;
    }
    if (c == '@') {
      ++pos;
      size_t end = pos;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      uint64_t ms = 0;
      const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, ms);
      // The first test catches an @ without digits, the second a number too large for 64 bits.
      if (end == pos || ec != std::errc() || ptr != text.data() + end) {
        return fail(start, "@ wants a time in milliseconds (write \\@ for the character)");
      }
      // The machine clock counts microseconds, so the time must still fit in 64 bits once
      // multiplied by 1000.
      if (ms > UINT64_MAX / 1000) {
        return fail(start, "@" + std::to_string(ms) + " is beyond the machine clock");
      }
      // Time may stand still but not run back, also against the time carried over from an earlier
      // call.
      if (ms < now) {
        return fail(start, "@" + std::to_string(ms) + " is earlier than the keys before it (@" +
                               std::to_string(now) + ")");
      }
      now = ms;
      pos = end;
      continue;
    }
    if (c == '<') {
      // The name runs to the first '>', and a backslash means nothing inside it. An empty name
      // fails as an unknown key.
      const size_t close = text.find('>', pos + 1);
      if (close == std::string_view::npos) return fail(start, "unclosed < (write \\< for the character)");
      const std::string_view name = text.substr(pos + 1, close - pos - 1);
      const auto key = key_for_name(name);
      if (!key) return fail(start, "unknown key <" + std::string(name) + ">");
      parsed.push_back({now, *key});
      pos = close + 1;
      continue;
    }
    // Stepping over the backslash leads straight to the character code below, past the tests for
    // @, < and line breaks. A line break after a backslash is therefore not ignored but refused as
    // a control character.
    if (c == '\\') {
      ++pos;
      if (pos >= text.size()) return fail(start, "a backslash at the end, with nothing to make literal");
    }
    // Faults from here on name the character itself, which lies one byte after start when a
    // backslash came before it.
    const size_t char_start = pos;
    const auto code_point = decode_utf8(text, pos);
    if (!code_point) return fail(char_start, "not valid UTF-8");
    if (*code_point < 0x20 || *code_point == 0x7F) {
      return fail(char_start, "a control character; name the key instead (<Enter>, <Tab>, <Ctrl-G>...)");
    }
    const auto code = unicode_to_cp437(*code_point);
    if (!code) return fail(char_start, "this character has no CP437 code");
    // The dereference relies on key_for_ascii having a key for every code but 0.
    parsed.push_back({now, *key_for_ascii(*code)});
  }
  keys.insert(keys.end(), parsed.begin(), parsed.end());
  time_ms = now;
  return true;
}

}  // namespace pc
