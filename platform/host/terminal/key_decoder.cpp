// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/key_decoder.cpp: the sequences of xterm, VTE, kitty, foot, Alacritty,
// WezTerm, Konsole, tmux, screen, the Linux console, PuTTY and ANSI-BBS clients.
#include "platform/host/terminal/key_decoder.h"

#include <algorithm>
#include <array>

#include "platform/machine/cp437.h"

namespace pc::terminal {
namespace {

// Takes the first key, reply or meaningless sequence off the front of a byte span and says how
// many bytes it used. decode() passes the span to escape_sequence(), which sends plain bytes to
// text_key(), CSI sequences to csi() and string payloads to string_sequence(); Esc before another
// key goes through alt_prefixed(), which calls escape_sequence() again. No state is kept between
// calls: an unfinished sequence gives Partial, and the caller offers the same bytes again, either
// with more behind them or with flush set to force a decision.
constexpr uint8_t kEsc = 0x1B;
constexpr size_t kMaxCsi = 64;       // longer is not a key and not one of our replies
constexpr size_t kMaxString = 4096;  // OSC / DCS payloads

Decoded found(size_t length, Token token) { return {DecodeStatus::Found, length, token}; }
Decoded partial() { return {DecodeStatus::Partial, 0, {}}; }
// Reported as Found, not Partial, so that the caller steps over the bytes and goes on with the
// next ones.
Decoded ignored(size_t length) { return found(length, Token{}); }

Decoded key(size_t length, TermKey k) {
  Token t;
  t.kind = TokenKind::Key;
  t.key = k;
  return found(length, t);
}

Decoded reply(std::span<const uint8_t> in, size_t length) {
  Token t;
  t.kind = TokenKind::Reply;
  t.bytes = std::string_view(reinterpret_cast<const char*>(in.data()), length);
  return found(length, t);
}

TermKey named(NamedKey n, uint8_t mods = 0, KeyAction action = KeyAction::Press) {
  return TermKey{n, 0, mods, action};
}
TermKey character(char32_t c, uint8_t mods = 0, KeyAction action = KeyAction::Press) {
  return TermKey{NamedKey::None, c, mods, action};
}

// A single control byte or DEL, as the legacy terminals send keys.
TermKey control_key(uint8_t b) {
  switch (b) {
    case 0x00: return character(' ', kModCtrl);
    // 0x08 and 0x7F both become Backspace, as terminals differ in which they send; Ctrl-H
    // therefore cannot be told from it.
    case 0x08: return named(NamedKey::Backspace);
    case 0x09: return named(NamedKey::Tab);
    case 0x0A: return character('j', kModCtrl);
    case 0x0D: return named(NamedKey::Enter);
    case 0x1B: return named(NamedKey::Escape);
    case 0x1C: return character('\\', kModCtrl);
    case 0x1D: return character(']', kModCtrl);
    case 0x1E: return character('^', kModCtrl);
    case 0x1F: return character('_', kModCtrl);
    case 0x7F: return named(NamedKey::Backspace);
    // Ctrl with a letter arrives as the letter's place in the alphabet: 0x01 gives a, 0x1A gives
    // z.
    default: return character(static_cast<char32_t>('a' + b - 1), kModCtrl);
  }
}

// Terminal modifier parameter (1 + bits) to bits; lock bits (Caps 64, Num 128) masked, Meta as Alt.
uint8_t modifiers(uint32_t param) {
  // Zero would wrap around in the subtraction below and set every bit.
  if (param < 1) return 0;
  const uint32_t bits = param - 1;
  // The bits are masked but not moved, so the kMod constants must have the protocol's own values:
  // parameter 6 leaves 5, Shift with Ctrl.
  uint8_t m = static_cast<uint8_t>(bits & (kModShift | kModAlt | kModCtrl));
  if (bits & 32) m |= kModAlt;
  return m;
}

KeyAction action_of(uint32_t event) {
  if (event == 2) return KeyAction::Repeat;
  if (event == 3) return KeyAction::Release;
  return KeyAction::Press;
}

// Parameters of a CSI: up to 4 fields separated by ';', each with up to 4 ':' sub-fields.
struct Params {
  std::array<std::array<uint32_t, 4>, 4> v{};
  std::array<int, 4> subs{};  // sub-fields present in each field
  int count = 0;
  char marker = 0;        // '?', '>', '<' or '=' before the digits
  char intermediate = 0;  // the last byte 0x20-0x2F
  bool too_many = false;

  uint32_t get(int field, int sub = 0, uint32_t fallback = 0) const {
    if (field >= count || sub >= subs[field]) return fallback;
    return v[field][sub];
  }
};

// One pass over the bytes between the introducer and the final byte: 1;5:3 gives v[0][0] = 1,
// v[1][0] = 5, v[1][1] = 3 and a count of 2.
Params parse_params(std::span<const uint8_t> body) {
  Params p;
  size_t i = 0;
  if (!body.empty() && body[0] >= 0x3C && body[0] <= 0x3F) p.marker = static_cast<char>(body[i++]);
  int field = 0;
  int sub = 0;
  bool any = false;
  for (; i < body.size(); ++i) {
    const uint8_t b = body[i];
    if (b >= '0' && b <= '9') {
      if (field < 4 && sub < 4) {
        uint32_t& slot = p.v[field][sub];
        // Further digits are dropped once the limit is reached, so the value stays below
        // 1,000,000,000 and cannot overflow 32 bits.
        if (slot < 100000000) slot = slot * 10 + (b - '0');
        p.subs[field] = std::max(p.subs[field], sub + 1);
      }
      any = true;
    } else if (b == ':') {
      ++sub;
      // The colon makes the sub-field before it count as present even when it is empty, so get()
      // then returns 0 for it and not the fallback.
      if (field < 4 && sub < 4) p.subs[field] = std::max(p.subs[field], sub);
      any = true;
    } else if (b == ';') {
      ++field;
      sub = 0;
      any = true;
      if (field >= 4) p.too_many = true;
    } else if (b >= 0x20 && b <= 0x2F) {
      p.intermediate = static_cast<char>(b);
    }
  }
  // An empty body must count as no fields, although field is 0 there just as it is for a single
  // number.
  p.count = any ? std::min(field + 1, 4) : 0;
  return p;
}

// Home and End have two numbers each because terminals disagree on them. None tells csi() to drop
// the sequence.
NamedKey tilde_key(uint32_t n) {
  switch (n) {
    case 1:
    case 7: return NamedKey::Home;
    case 2: return NamedKey::Insert;
    case 3: return NamedKey::Delete;
    case 4:
    case 8: return NamedKey::End;
    case 5: return NamedKey::PageUp;
    case 6: return NamedKey::PageDown;
    case 11: return NamedKey::F1;
    case 12: return NamedKey::F2;
    case 13: return NamedKey::F3;
    case 14: return NamedKey::F4;
    case 15: return NamedKey::F5;
    case 17: return NamedKey::F6;
    case 18: return NamedKey::F7;
    case 19: return NamedKey::F8;
    case 20: return NamedKey::F9;
    case 21: return NamedKey::F10;
    case 23: return NamedKey::F11;
    case 24: return NamedKey::F12;
    default: return NamedKey::None;
  }
}

// Serves both CSI and Esc O sequences; the ANSI-BBS letters are accepted after CSI only, and
// escape_sequence() turns them away after Esc O.
NamedKey letter_key(uint8_t final_byte) {
  switch (final_byte) {
    case 'A': return NamedKey::Up;
    case 'B': return NamedKey::Down;
    case 'C': return NamedKey::Right;
    case 'D': return NamedKey::Left;
    case 'H': return NamedKey::Home;
    case 'F': return NamedKey::End;
    case 'E':
    case 'G': return NamedKey::Center;
    case 'P': return NamedKey::F1;
    case 'Q': return NamedKey::F2;
    case 'R': return NamedKey::F3;
    case 'S': return NamedKey::F4;
    // ANSI-BBS clients
    case 'K': return NamedKey::End;
    case 'V': return NamedKey::PageUp;
    case 'U': return NamedKey::PageDown;
    case '@': return NamedKey::Insert;
    default: return NamedKey::None;
  }
}

// Kitty's numbers for keys that have no character: the private-use range from 57344.
bool kitty_functional(uint32_t code, TermKey& k) {
  struct Entry {
    uint32_t code;
    NamedKey key;
    char32_t ch;
  };
  // Left and right modifiers share one name, so 57441 and 57447 are both Shift; keypad digits and
  // signs become ordinary characters.
  static constexpr Entry kTable[] = {
      {57358, NamedKey::CapsLock, 0}, {57359, NamedKey::ScrollLock, 0},
      {57360, NamedKey::NumLock, 0},  {57362, NamedKey::Pause, 0},
      {57399, NamedKey::None, '0'},   {57400, NamedKey::None, '1'},
      {57401, NamedKey::None, '2'},   {57402, NamedKey::None, '3'},
      {57403, NamedKey::None, '4'},   {57404, NamedKey::None, '5'},
      {57405, NamedKey::None, '6'},   {57406, NamedKey::None, '7'},
      {57407, NamedKey::None, '8'},   {57408, NamedKey::None, '9'},
      {57409, NamedKey::None, '.'},   {57410, NamedKey::None, '/'},
      {57411, NamedKey::None, '*'},   {57412, NamedKey::None, '-'},
      {57413, NamedKey::None, '+'},   {57414, NamedKey::Enter, 0},
      {57415, NamedKey::None, '='},   {57416, NamedKey::None, ','},
      {57417, NamedKey::Left, 0},     {57418, NamedKey::Right, 0},
      {57419, NamedKey::Up, 0},       {57420, NamedKey::Down, 0},
      {57421, NamedKey::PageUp, 0},   {57422, NamedKey::PageDown, 0},
      {57423, NamedKey::Home, 0},     {57424, NamedKey::End, 0},
      {57425, NamedKey::Insert, 0},   {57426, NamedKey::Delete, 0},
      {57427, NamedKey::Center, 0},   {57441, NamedKey::Shift, 0},
      {57442, NamedKey::Ctrl, 0},     {57443, NamedKey::Alt, 0},
      {57446, NamedKey::Alt, 0},      {57447, NamedKey::Shift, 0},
      {57448, NamedKey::Ctrl, 0},     {57449, NamedKey::Alt, 0},
      {57452, NamedKey::Alt, 0},      {57453, NamedKey::Alt, 0},
  };
  for (const Entry& e : kTable) {
    if (e.code == code) {
      k.named = e.key;
      k.ch = e.ch;
      return true;
    }
  }
  // k is left as it was, and the caller ignores the sequence.
  return false;
}

// The character a US layout gives with Shift, for kitty reports that carry neither the shifted
// key nor the text.
char32_t us_shifted(char32_t c) {
  if (c >= 'a' && c <= 'z') return c - 'a' + 'A';
  static constexpr std::string_view kPlain = "1234567890-=[]\\;',./`";
  static constexpr std::string_view kShift = "!@#$%^&*()_+{}|:\"<>?~";
  // Without this limit the cast to char would cut U+0131 down to 0x31 and take it for the digit 1.
  if (c < 0x80) {
    // The two strings pair up by position and must stay equally long: 2 stands at index 1, where
    // kShift has @.
    const size_t at = kPlain.find(static_cast<char>(c));
    if (at != std::string_view::npos) return static_cast<unsigned char>(kShift[at]);
  }
  return c;
}

// CSI code[:shifted[:base]] ; mods[:event] ; text u
Decoded kitty_key(size_t length, const Params& p) {
  const uint32_t code = p.get(0, 0);
  TermKey k;
  k.mods = modifiers(p.get(1, 0, 1));
  k.action = action_of(p.get(1, 1, 1));
  switch (code) {
    case 9: k.named = NamedKey::Tab; break;
    case 13: k.named = NamedKey::Enter; break;
    case 27: k.named = NamedKey::Escape; break;
    case 8:
    case 127: k.named = NamedKey::Backspace; break;
    default:
      // Must be tested before the character range below, which includes these codes and would pass
      // them on as text.
      if (code >= 57344 && code <= 63743) {
        if (!kitty_functional(code, k)) return ignored(length);
      } else if (code >= 0x20 && code <= 0x10FFFF && code != 0x7F) {
        k.ch = code;
        const uint32_t text = p.get(2, 0);
        const uint32_t shifted = p.get(0, 1);
        // Only the first code point of the text is used, and none under Ctrl or Alt, where the key
        // itself counts.
        if (text >= 0x20 && !(k.mods & (kModCtrl | kModAlt))) {
          k.ch = text;
          k.mods &= static_cast<uint8_t>(~kModShift);  // the text says it all
        } else if (k.mods & kModShift) {
          k.ch = shifted >= 0x20 ? shifted : us_shifted(code);
          // The character already carries the Shift, so the bit goes unless Ctrl or Alt is held
          // too: CSI 97 ; 2 u gives a bare A, CSI 97 ; 6 u gives A with Shift and Ctrl.
          if (!(k.mods & (kModCtrl | kModAlt))) k.mods &= static_cast<uint8_t>(~kModShift);
        }
      } else {
        return ignored(length);
      }
  }
  return key(length, k);
}

// length runs from the Esc to the final byte inclusive, so the caller must have found that byte
// first. The body may be empty, as in CSI A.
Decoded csi(std::span<const uint8_t> in, size_t length, size_t body_start) {
  const uint8_t final_byte = in[length - 1];
  const Params p = parse_params(in.subspan(body_start, length - 1 - body_start));
  if (p.marker != 0) {
    // Our queries are answered with a private marker: DA1 (?...c), DA2 (>...c), DECRPM (?..$y),
    // kitty flags (?..u), DECXCPR (?..R). SGR mouse (<...M/m) is not ours and means nothing here.
    if (p.marker == '<') return ignored(length);
    return reply(in, length);
  }
  if (p.intermediate != 0) {
    if (final_byte == 'y') return reply(in, length);  // DECRPM for an ANSI mode
    return ignored(length);
  }
  // Comes after the marked replies have left, since a DA1 answer may well list more than four
  // fields.
  if (p.too_many) return ignored(length);
  const uint8_t mods = modifiers(p.get(1, 0, 1));
  const KeyAction action = action_of(p.get(1, 1, 1));
  switch (final_byte) {
    case '~': {
      const uint32_t n = p.get(0, 0);
      if (n == 27) {  // xterm modifyOtherKeys: CSI 27 ; mods ; code ~
        // The fields are put into kitty's order so that one function handles both: CSI 27 ; 5 ;
        // 105 ~ becomes 105 ; 5, which is Ctrl with i. No event is set, so it counts as a press.
        Params q;
        q.count = 2;
        q.v[0][0] = p.get(2, 0);
        q.subs[0] = 1;
        q.v[1][0] = p.get(1, 0, 1);
        q.subs[1] = 1;
        return kitty_key(length, q);
      }
      const NamedKey k = tilde_key(n);
      if (k == NamedKey::None) return ignored(length);  // paste marks, F13+...
      return key(length, named(k, mods, action));
    }
    case 'u': return kitty_key(length, p);
    case 'Z':
      // Back-tab means Shift with Tab even when no parameter says so.
      return key(length, named(NamedKey::Tab, static_cast<uint8_t>(mods | kModShift), action));
    case 'c':
    case 'n':
    case 't':
      return reply(in, length);  // DA1 without marker from some, device status, window reports
    default: break;
  }
  // A cursor position report (CSI row ; column R) unless its row is 1: xterm sends F3 with
  // modifiers as CSI 1 ; mods R. Our one report is of row 2.
  if (final_byte == 'R' && p.count == 2 && p.get(0, 0) != 1) return reply(in, length);
  // CSI 1 ; 5 R gets here as F3 with Ctrl, and so does a bare CSI R as plain F3, while CSI 2 ; 1 R
  // has already left as a reply.
  const NamedKey k = letter_key(final_byte);
  if (k == NamedKey::None) return ignored(length);
  return key(length, named(k, mods, action));
}

Decoded escape_sequence(std::span<const uint8_t> in, InputCharset charset, bool flush);

// Esc followed by one key: that key with Alt.
Decoded alt_prefixed(std::span<const uint8_t> in, InputCharset charset, bool flush) {
  // The rest is decoded as if it stood alone and the prefix is added to its length: Esc x gives x
  // with Alt, length 2. An unfinished UTF-8 character behind the Esc comes back as Partial.
  const Decoded rest = escape_sequence(in.subspan(1), charset, flush);
  if (rest.status != DecodeStatus::Found) return rest;
  // The Esc is used up along with a rest that is not a key, or it would be decoded again on the
  // next round.
  if (rest.token.kind != TokenKind::Key) return found(1 + rest.length, rest.token);
  Token t = rest.token;
  t.key.mods |= kModAlt;
  return found(1 + rest.length, t);
}

// A string sequence (OSC, DCS, APC, PM, SOS) up to ST; OSC also ends at BEL.
Decoded string_sequence(std::span<const uint8_t> in, bool osc) {
  for (size_t i = 2; i < in.size() && i < kMaxString; ++i) {
    const uint8_t b = in[i];
    if (osc && b == 0x07) return reply(in, i + 1);
    if (b == 0x18 || b == 0x1A) return ignored(i + 1);  // CAN, SUB cancel
    if (b == kEsc) {
      // This Esc may be the first half of ST, which only the next byte can tell.
      if (i + 1 >= in.size()) return partial();
      if (in[i + 1] == '\\') return reply(in, i + 2);
      return ignored(i);  // broken: the Esc starts something new
    }
  }
  // Limits how long a string that never ends can hold up the keys behind it.
  if (in.size() >= kMaxString) return ignored(kMaxString);
  return partial();
}

Decoded text_key(std::span<const uint8_t> in, InputCharset charset, bool flush) {
  const uint8_t b = in[0];
  if (b < 0x20 || b == 0x7F) return key(1, control_key(b));
  if (b < 0x80) return key(1, character(b));
  // Latin-1 bytes equal their Unicode code points, so no table is needed.
  if (charset == InputCharset::Latin1) return key(1, character(b));
  if (charset == InputCharset::Cp437) {
    return key(1, character(cp437_to_unicode(b)));
  }
  int extra = 0;
  char32_t c = 0;
  // The lead byte tells how many continuation bytes follow and holds the top bits of the
  // character.
  if ((b & 0xE0) == 0xC0) {
    extra = 1;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    extra = 2;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    extra = 3;
    c = b & 0x07;
  } else {
    return ignored(1);
  }
  for (int i = 1; i <= extra; ++i) {
    if (static_cast<size_t>(i) >= in.size()) return flush ? ignored(in.size()) : partial();
    const uint8_t next = in[i];
    // The byte that does not fit is left in place, as it may begin the next key.
    if ((next & 0xC0) != 0x80) return ignored(static_cast<size_t>(i));
    // Each continuation byte adds six bits: C3 A9 starts with 3 and gives (3 << 6) | 0x29 = 0xE9.
    c = (c << 6) | (next & 0x3F);
  }
  // Indexed by the number of continuation bytes. A smaller value was encoded longer than it needs
  // to be: C0 80 gives 0, below 0x80, and is dropped, as are surrogates and values past U+10FFFF.
  constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
  const size_t length = static_cast<size_t>(extra) + 1;
  if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return ignored(length);
  return key(length, character(c));
}

// in[0] is Esc.
Decoded escape_sequence(std::span<const uint8_t> in, InputCharset charset, bool flush) {
  if (in.empty()) return partial();
  if (in[0] != kEsc) return text_key(in, charset, flush);
  // A lone Esc may be the key or the start of a sequence; only the timeout, passed in as flush,
  // decides.
  if (in.size() == 1) return flush ? key(1, named(NamedKey::Escape)) : partial();
  const uint8_t second = in[1];
  // Called only while exactly two bytes are there, so first(2) is the whole input: Esc [ becomes [
  // with Alt.
  auto unfinished = [&]() -> Decoded {
    // Nothing more came: the user typed Alt with the second key.
    if (flush) return alt_prefixed(in.first(2), charset, true);
    return partial();
  };
  switch (second) {
    case '[': {
      if (in.size() < 3) return unfinished();
      if (in[2] == '[') {  // Linux console F1-F5: Esc [ [ A..E
        if (in.size() < 4) return flush ? ignored(3) : partial();
        if (in[3] >= 'A' && in[3] <= 'E') {
          // Relies on F1 to F5 being consecutive in NamedKey: C is F1 + 2, that is F3.
          return key(4,
                     named(static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (in[3] - 'A'))));
        }
        return ignored(3);
      }
      for (size_t i = 2; i < in.size(); ++i) {
        const uint8_t b = in[i];
        // The first byte in this range ends a CSI; its parameters and intermediates all lie below
        // 0x40.
        if (b >= 0x40 && b <= 0x7E) return csi(in, i + 1, 2);
        if (b < 0x20 || b > 0x7E) return ignored(i);  // malformed: resume at this byte
        if (i + 1 >= kMaxCsi) return ignored(i + 1);
      }
      return flush ? ignored(in.size()) : partial();
    }
    case 'O': {
      if (in.size() < 3) return unfinished();
      size_t i = 2;
      uint32_t mod = 0;
      // Some terminals put the modifier straight before the letter: Esc O 5 P is F1 with Ctrl. At
      // most four digits are read, so mod cannot overflow.
      while (i < in.size() && in[i] >= '0' && in[i] <= '9' && i < 6)
        mod = mod * 10 + (in[i++] - '0');
      if (i >= in.size()) return flush ? ignored(in.size()) : partial();
      const uint8_t f = in[i];
      // No digits leave mod at 0, which is turned into 1, the parameter for no modifiers.
      const uint8_t mods = modifiers(mod == 0 ? 1 : mod);
      const NamedKey k = letter_key(f);
      if (k != NamedKey::None && f != 'K' && f != 'V' && f != 'U' && f != '@') {
        return key(i + 1, named(k, mods));
      }
      if (f == 'M') return key(i + 1, named(NamedKey::Enter, mods));
      // Application keypad: Esc O j..y are * + , - . / 0-9
      if (f >= 'j' && f <= 'y')
        return key(i + 1, character(static_cast<char32_t>(f - 'j' + '*'), mods));
      return ignored(i + 1);
    }
    case ']':
    case 'P':
    case '_':
    case '^':
    case 'X': {
      if (in.size() < 3) return unfinished();
      const Decoded d = string_sequence(in, second == ']');
      // The whole unfinished string is dropped on a timeout, so that its payload is not typed into
      // the program as keys.
      if (d.status == DecodeStatus::Partial && flush) return ignored(in.size());
      return d;
    }
    // Only the first Esc is used; the second may open a sequence of its own, so Esc Esc [ A gives
    // Escape and then Up.
    case kEsc: return key(1, named(NamedKey::Escape));
    default: return alt_prefixed(in, charset, flush);
  }
}

}  // namespace

Decoded decode(std::span<const uint8_t> in, InputCharset charset, bool flush) {
  if (in.empty()) return {};
  return escape_sequence(in, charset, flush);
}

// One or two bytes may be an Escape or Alt key the user typed, and should not lag; a longer
// beginning is more likely a sequence still on its way, and gets more time.
int partial_timeout_ms(size_t partial_length) { return partial_length <= 2 ? 30 : 300; }

}  // namespace pc::terminal
