// platform/keymap.cpp: the US PC keyboard's codes, the CP437 table and the key-script parser.
#include "platform/keymap.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace pc {
namespace {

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

PcKey plain_key(uint8_t ascii, uint8_t make) {
  return KeyBuilder(KeyDelivery::Keystroke, ascii, make).down({make}).up({static_cast<uint8_t>(make | kBreakBit)}).get();
}

PcKey shifted_key(uint8_t ascii, uint8_t make) {
  return KeyBuilder(KeyDelivery::Keystroke, ascii, make)
      .down({kLeftShift, make})
      .up({static_cast<uint8_t>(make | kBreakBit), static_cast<uint8_t>(kLeftShift | kBreakBit)})
      .get();
}

PcKey ctrl_key(uint8_t ascii, uint8_t make) {
  return KeyBuilder(KeyDelivery::Keystroke, ascii, make)
      .down({kCtrl, make})
      .up({static_cast<uint8_t>(make | kBreakBit), static_cast<uint8_t>(kCtrl | kBreakBit)})
      .get();
}

// Grey cursor-block keys: extended keystroke (ASCII 0), E0-prefixed make and break.
PcKey grey_key(uint8_t make) {
  return KeyBuilder(KeyDelivery::Keystroke, 0, make)
      .down({kExtended, make})
      .up({kExtended, static_cast<uint8_t>(make | kBreakBit)})
      .get();
}

PcKey function_key(int n) {
  const uint8_t make = static_cast<uint8_t>(n <= 10 ? 0x3B + n - 1 : 0x57 + n - 11);
  const uint8_t scan = static_cast<uint8_t>(n <= 10 ? make : 0x85 + n - 11);
  return KeyBuilder(KeyDelivery::Keystroke, 0, scan).down({make}).up({static_cast<uint8_t>(make | kBreakBit)}).get();
}

std::optional<uint8_t> make_of_letter(char letter) {
  for (const MainKey& k : kMainKeys) {
    if (k.plain == letter) return k.make;
  }
  return std::nullopt;
}

bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

constexpr char32_t kCp437[256] = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640,
    0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193,
    0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026,
    0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033,
    0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040,
    0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D,
    0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A,
    0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067,
    0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074,
    0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC,
    0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4,
    0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF,
    0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C,
    0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584,
    0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398,
    0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7,
    0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,
};

// Decodes one UTF-8 sequence at text[pos]; nothing when it is malformed.
std::optional<char32_t> decode_utf8(std::string_view text, size_t& pos) {
  const auto lead = static_cast<unsigned char>(text[pos]);
  int extra = 0;
  char32_t c = 0;
  if (lead < 0x80) {
    ++pos;
    return lead;
  } else if ((lead & 0xE0) == 0xC0) {
    extra = 1;
    c = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    extra = 2;
    c = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    extra = 3;
    c = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (pos + static_cast<size_t>(extra) >= text.size()) return std::nullopt;
  for (int i = 1; i <= extra; ++i) {
    const auto byte = static_cast<unsigned char>(text[pos + i]);
    if ((byte & 0xC0) != 0x80) return std::nullopt;
    c = (c << 6) | (byte & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
  pos += static_cast<size_t>(extra) + 1;
  return c;
}

}  // namespace

std::optional<PcKey> key_for_ascii(uint8_t code) {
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
  if (code < 0x1B) return ctrl_key(code, *make_of_letter(static_cast<char>('a' + code - 1)));
  if (code >= 0x80) {
    // Alt+numpad: the keystroke (code, scan 0) arrives as Alt comes up.
    return KeyBuilder(KeyDelivery::Keystroke, code, 0).down({kAlt}).up({kAlt | kBreakBit}).get();
  }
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
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 12 && name[1] != '0') {
      return function_key(n);
    }
  }
  if (name.size() == 6 && equal_ignoring_case(name.substr(0, 5), "Ctrl-") &&
      std::isalpha(static_cast<unsigned char>(name[5]))) {
    const int letter = std::tolower(static_cast<unsigned char>(name[5]));
    return ctrl_key(static_cast<uint8_t>(letter - 'a' + 1), *make_of_letter(static_cast<char>(letter)));
  }
  return std::nullopt;
}

char32_t cp437_to_unicode(uint8_t code) { return kCp437[code]; }

std::optional<uint8_t> unicode_to_cp437(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  for (int code = 1; code < 256; ++code) {
    if (kCp437[code] == c && (code < 0x20 || code >= 0x7F)) return static_cast<uint8_t>(code);
  }
  return std::nullopt;
}

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool parse_key_script(std::string_view text, std::vector<ScriptKey>& keys, uint64_t& time_ms,
                      std::string* error) {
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
      if (end == pos || ec != std::errc() || ptr != text.data() + end) {
        return fail(start, "@ wants a time in milliseconds (write \\@ for the character)");
      }
      if (ms > UINT64_MAX / 1000) {
        return fail(start, "@" + std::to_string(ms) + " is beyond the machine clock");
      }
      if (ms < now) {
        return fail(start, "@" + std::to_string(ms) + " is earlier than the keys before it (@" +
                               std::to_string(now) + ")");
      }
      now = ms;
      pos = end;
      continue;
    }
    if (c == '<') {
      const size_t close = text.find('>', pos + 1);
      if (close == std::string_view::npos) return fail(start, "unclosed < (write \\< for the character)");
      const std::string_view name = text.substr(pos + 1, close - pos - 1);
      const auto key = key_for_name(name);
      if (!key) return fail(start, "unknown key <" + std::string(name) + ">");
      parsed.push_back({now, *key});
      pos = close + 1;
      continue;
    }
    if (c == '\\') {
      ++pos;
      if (pos >= text.size()) return fail(start, "a backslash at the end, with nothing to make literal");
    }
    const size_t char_start = pos;
    const auto code_point = decode_utf8(text, pos);
    if (!code_point) return fail(char_start, "not valid UTF-8");
    if (*code_point < 0x20 || *code_point == 0x7F) {
      return fail(char_start, "a control character; name the key instead (<Enter>, <Tab>, <Ctrl-G>...)");
    }
    const auto code = unicode_to_cp437(*code_point);
    if (!code) return fail(char_start, "this character has no CP437 code");
    parsed.push_back({now, *key_for_ascii(*code)});
  }
  keys.insert(keys.end(), parsed.begin(), parsed.end());
  time_ms = now;
  return true;
}

}  // namespace pc
