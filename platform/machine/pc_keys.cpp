// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/pc_keys.cpp: the one table of the keyboard: set-1 codes and BIOS keystrokes of
// each key.
#include "platform/machine/pc_keys.h"

#include <cstddef>

namespace pc {
namespace {

// Translates between keys, characters and what a PC keyboard delivers: the port bytes for press
// and release, and the word the BIOS queues. It all comes from one constexpr table indexed by the
// Key value, built by small row helpers and checked against the enum at compile time.
// key_for_ascii works backwards from a character code, with key_of_character searching the table
// for it, and gives a complete PcKey. pc_key fills in the typed part through bios_keystroke, while
// make_codes and break_codes wrap the held modifiers around the key's own bytes. Nothing is stored
// between calls.
constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kGrey = 0xE0;

// Only the first size bytes count. A size of 0 appends nothing, which is how Key::None and the
// releases of Pause and Break stay silent. Pause needs all six bytes.
struct Codes {
  std::array<uint8_t, 6> bytes{};
  uint8_t size = 0;
};

// A keystroke as the BIOS returns it, scan << 8 | ascii; 0 where the key types nothing.
using Word = uint16_t;
// The shift is done in int, so the scan code is not cut off before the cast: S(0x1C, 13) is
// 0x1C0D.
constexpr Word S(uint8_t scan, uint8_t ascii = 0) { return static_cast<Word>(scan << 8 | ascii); }

struct Strokes {
  Word plain = 0, shift = 0, ctrl = 0, alt = 0;
};

// The helpers and the hand-written rows fill this by position, so a reordered or inserted field
// must be followed in all of them.
struct Row {
  Key key;
  Codes make;
  Codes up;
  Strokes typed;
};

// The release code is the make code with the top bit set: A goes down as 0x1E and comes up as
// 0x9E.
constexpr Row one(Key key, uint8_t make, Strokes typed = {}) {
  return {key, {{make}, 1}, {{static_cast<uint8_t>(make | kBreakBit)}, 1}, typed};
}
// The prefix is sent again on release: right Ctrl is E0 1D going down and E0 9D coming up.
constexpr Row grey(Key key, uint8_t make, Strokes typed = {}) {
  return {key, {{kGrey, make}, 2}, {{kGrey, static_cast<uint8_t>(make | kBreakBit)}, 2}, typed};
}
// A main-block character key; Alt gives the key's scan code unless alt_scan says otherwise.
constexpr Row chr(Key key, uint8_t make, char plain, char shifted, Word ctrl = 0,
                  uint8_t alt_scan = 0) {
  // For the 1 key this gives 0x0231 plain, 0x0221 shifted, 0 with Ctrl (no keystroke) and 0x7800
  // with Alt.
  return one(key, make,
             {S(make, static_cast<uint8_t>(plain)), S(make, static_cast<uint8_t>(shifted)), ctrl,
              S(alt_scan != 0 ? alt_scan : make)});
}
// Ctrl gives the letter's place in the alphabet: q is the 17th, so Ctrl-Q with make code 0x10 is
// 0x1011.
constexpr Row letter(Key key, uint8_t make, char lower) {
  return chr(key, make, lower, static_cast<char>(lower - 'a' + 'A'),
             S(make, static_cast<uint8_t>(lower - 'a' + 1)));
}
// F1-F10: the shifted, Ctrl and Alt keystrokes each run in a block of ten.
constexpr Row fkey(Key key, int n) {
  // F10 comes out as 0x44 plain, 0x5D shifted, 0x67 with Ctrl and 0x71 with Alt. The formula stops
  // there: n = 11 would give 0x45, which is Num Lock, so F11 and F12 have rows of their own.
  const auto make = static_cast<uint8_t>(0x3B + n - 1);
  return one(key, make,
             {S(make), S(static_cast<uint8_t>(0x54 + n - 1)), S(static_cast<uint8_t>(0x5E + n - 1)),
              S(static_cast<uint8_t>(0x68 + n - 1))});
}

// The cursor block types the same on the grey keys and on the keypad with Num Lock off.
constexpr Strokes kHome{S(0x47), S(0x47), S(0x77), S(0x97)};
constexpr Strokes kUp{S(0x48), S(0x48), S(0x8D), S(0x98)};
constexpr Strokes kPageUp{S(0x49), S(0x49), S(0x84), S(0x99)};
constexpr Strokes kLeft{S(0x4B), S(0x4B), S(0x73), S(0x9B)};
constexpr Strokes kRight{S(0x4D), S(0x4D), S(0x74), S(0x9D)};
constexpr Strokes kEnd{S(0x4F), S(0x4F), S(0x75), S(0x9F)};
constexpr Strokes kDown{S(0x50), S(0x50), S(0x91), S(0xA0)};
constexpr Strokes kPageDown{S(0x51), S(0x51), S(0x76), S(0xA1)};
constexpr Strokes kInsert{S(0x52), S(0x52), S(0x92), S(0xA2)};
constexpr Strokes kDelete{S(0x53), S(0x53), S(0x93), S(0xA3)};
// Ctrl turns the carriage return into a line feed (0x1C0A), and Alt leaves the scan code alone
// with ascii 0.
constexpr Strokes kEnter{S(0x1C, 13), S(0x1C, 13), S(0x1C, 10), S(0x1C)};

// In the order of Key. The keypad's / * - + and the 102nd key type through the host's text.
constexpr Row kKeys[] = {
    {Key::None, {}, {}, {}},
    one(Key::Esc, 0x01, {S(0x01, 27), S(0x01, 27), S(0x01, 27), S(0x01)}),
    chr(Key::D1, 0x02, '1', '!', 0, 0x78),
    chr(Key::D2, 0x03, '2', '@', S(0x03), 0x79),
    chr(Key::D3, 0x04, '3', '#', 0, 0x7A),
    chr(Key::D4, 0x05, '4', '$', 0, 0x7B),
    chr(Key::D5, 0x06, '5', '%', 0, 0x7C),
    chr(Key::D6, 0x07, '6', '^', S(0x07, 0x1E), 0x7D),
    chr(Key::D7, 0x08, '7', '&', 0, 0x7E),
    chr(Key::D8, 0x09, '8', '*', 0, 0x7F),
    chr(Key::D9, 0x0A, '9', '(', 0, 0x80),
    chr(Key::D0, 0x0B, '0', ')', 0, 0x81),
    chr(Key::Minus, 0x0C, '-', '_', S(0x0C, 0x1F), 0x82),
    chr(Key::Equals, 0x0D, '=', '+', 0, 0x83),
    one(Key::Backspace, 0x0E, {S(0x0E, 8), S(0x0E, 8), S(0x0E, 0x7F), S(0x0E)}),
    one(Key::Tab, 0x0F, {S(0x0F, 9), S(0x0F), S(0x94), S(0xA5)}),
    letter(Key::Q, 0x10, 'q'),
    letter(Key::W, 0x11, 'w'),
    letter(Key::E, 0x12, 'e'),
    letter(Key::R, 0x13, 'r'),
    letter(Key::T, 0x14, 't'),
    letter(Key::Y, 0x15, 'y'),
    letter(Key::U, 0x16, 'u'),
    letter(Key::I, 0x17, 'i'),
    letter(Key::O, 0x18, 'o'),
    letter(Key::P, 0x19, 'p'),
    chr(Key::LeftBracket, 0x1A, '[', '{', S(0x1A, 0x1B)),
    chr(Key::RightBracket, 0x1B, ']', '}', S(0x1B, 0x1D)),
    one(Key::Enter, 0x1C, kEnter),
    one(Key::LeftCtrl, 0x1D),
    letter(Key::A, 0x1E, 'a'),
    letter(Key::S, 0x1F, 's'),
    letter(Key::D, 0x20, 'd'),
    letter(Key::F, 0x21, 'f'),
    letter(Key::G, 0x22, 'g'),
    letter(Key::H, 0x23, 'h'),
    letter(Key::J, 0x24, 'j'),
    letter(Key::K, 0x25, 'k'),
    letter(Key::L, 0x26, 'l'),
    chr(Key::Semicolon, 0x27, ';', ':'),
    chr(Key::Apostrophe, 0x28, '\'', '"'),
    chr(Key::Grave, 0x29, '`', '~'),
    one(Key::LeftShift, 0x2A),
    chr(Key::Backslash, 0x2B, '\\', '|', S(0x2B, 0x1C)),
    letter(Key::Z, 0x2C, 'z'),
    letter(Key::X, 0x2D, 'x'),
    letter(Key::C, 0x2E, 'c'),
    letter(Key::V, 0x2F, 'v'),
    letter(Key::B, 0x30, 'b'),
    letter(Key::N, 0x31, 'n'),
    letter(Key::M, 0x32, 'm'),
    chr(Key::Comma, 0x33, ',', '<'),
    chr(Key::Period, 0x34, '.', '>'),
    chr(Key::Slash, 0x35, '/', '?'),
    one(Key::RightShift, 0x36),
    one(Key::KpMultiply, 0x37),
    one(Key::LeftAlt, 0x38),
    // Ctrl-Space types NUL, as Ctrl-@ does.
    chr(Key::Space, 0x39, ' ', ' ', S(0x03)),
    one(Key::CapsLock, 0x3A),
    fkey(Key::F1, 1),
    fkey(Key::F2, 2),
    fkey(Key::F3, 3),
    fkey(Key::F4, 4),
    fkey(Key::F5, 5),
    fkey(Key::F6, 6),
    fkey(Key::F7, 7),
    fkey(Key::F8, 8),
    fkey(Key::F9, 9),
    fkey(Key::F10, 10),
    one(Key::NumLock, 0x45),
    one(Key::ScrollLock, 0x46),
    one(Key::Kp7, 0x47, kHome),
    one(Key::Kp8, 0x48, kUp),
    one(Key::Kp9, 0x49, kPageUp),
    one(Key::KpMinus, 0x4A),
    one(Key::Kp4, 0x4B, kLeft),
    one(Key::Kp5, 0x4C, {S(0x4C), S(0x4C), S(0x8F), S(0x4C)}),
    one(Key::Kp6, 0x4D, kRight),
    one(Key::KpPlus, 0x4E),
    one(Key::Kp1, 0x4F, kEnd),
    one(Key::Kp2, 0x50, kDown),
    one(Key::Kp3, 0x51, kPageDown),
    one(Key::Kp0, 0x52, kInsert),
    one(Key::KpPeriod, 0x53, kDelete),
    one(Key::NonUsBackslash, 0x56),
    one(Key::F11, 0x57, {S(0x85), S(0x87), S(0x89), S(0x8B)}),
    one(Key::F12, 0x58, {S(0x86), S(0x88), S(0x8A), S(0x8C)}),
    grey(Key::KpEnter, 0x1C, kEnter),
    grey(Key::RightCtrl, 0x1D),
    grey(Key::KpDivide, 0x35),
    {Key::PrintScreen, {{kGrey, 0x2A, kGrey, 0x37}, 4}, {{kGrey, 0xB7, kGrey, 0xAA}, 4}, {}},
    grey(Key::RightAlt, 0x38),
    grey(Key::Home, 0x47, kHome),
    grey(Key::Up, 0x48, kUp),
    grey(Key::PageUp, 0x49, kPageUp),
    grey(Key::Left, 0x4B, kLeft),
    grey(Key::Right, 0x4D, kRight),
    grey(Key::End, 0x4F, kEnd),
    grey(Key::Down, 0x50, kDown),
    grey(Key::PageDown, 0x51, kPageDown),
    grey(Key::Insert, 0x52, kInsert),
    grey(Key::Delete, 0x53, kDelete),
    grey(Key::LeftGui, 0x5B),
    grey(Key::RightGui, 0x5C),
    grey(Key::Menu, 0x5D),
    // Pause and Break send their whole sequence on the way down and nothing on the way up.
    {Key::Pause, {{0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5}, 6}, {}, {}},
    {Key::Break, {{kGrey, 0x46, kGrey, 0xC6}, 4}, {}, {}},
};

// row() indexes the table by the enum value, so a row out of place would silently give one key
// another key's codes.
constexpr bool in_key_order() {
  for (size_t i = 0; i < std::size(kKeys); ++i) {
    if (static_cast<size_t>(kKeys[i].key) != i) return false;
  }
  return true;
}
// The size test catches rows missing at the end, which the loop cannot notice. It takes Break as
// the last enumerator, so a key added after Break needs this line changed too.
static_assert(in_key_order() && std::size(kKeys) == static_cast<size_t>(Key::Break) + 1);

// There is no range check: key must be one of the enumerators.
const Row& row(Key key) { return kKeys[static_cast<size_t>(key)]; }

// The modifier keys in the order they go down.
constexpr struct {
  Modifier bit;
  Key key;
} kModifierKeys[] = {{kCtrl, Key::LeftCtrl}, {kAlt, Key::LeftAlt}, {kShift, Key::LeftShift}};

// Nothing checks the room left in out. The longest case is three one-byte modifiers and the six
// bytes of Pause, 9 of the 12 available; longer sequences need a larger ScanCodes.
void append(ScanCodes& out, const Codes& codes) {
  for (uint8_t i = 0; i < codes.size; ++i) out.bytes[out.count++] = codes.bytes[i];
}

}  // namespace

std::optional<Keystroke> bios_keystroke(Key key, uint8_t mods) {
  const Strokes& s = row(key).typed;
  // The first modifier found decides alone, with no falling back: Ctrl+Shift+1 takes the empty
  // ctrl word and types nothing, although Shift+1 types '!'.
  const Word w = (mods & kAlt)     ? s.alt
                 : (mods & kCtrl)  ? s.ctrl
                 : (mods & kShift) ? s.shift
                                   : s.plain;
  // The whole word is tested, not its ascii half: Ctrl-Space is 0x0300 and counts as a keystroke
  // although its ascii is 0.
  if (w == 0) return std::nullopt;
  return Keystroke{static_cast<uint8_t>(w & 0xFF), static_cast<uint8_t>(w >> 8)};
}

PcKey pc_key(Key key, uint8_t mods) {
  PcKey k{key, mods, Typed::Nothing, {}};
  // Break has no strokes in its row, so without this test it would come out as Typed::Nothing.
  if (key == Key::Break) {
    k.typed = Typed::Break;
  } else if (const auto stroke = bios_keystroke(key, mods)) {
    k.typed = Typed::Keystroke;
    k.stroke = *stroke;
  }
  return k;
}

// Control characters find no key here: 13 gives nothing because the Enter row is skipped.
// key_for_ascii handles them itself.
std::optional<Key> key_of_character(char32_t c) {
  if (c == 0 || c >= 0x80) return std::nullopt;
  for (const Row& r : kKeys) {
    // This relies on the enum order: a character key placed after Space would not be found.
    if (r.key > Key::Space) break;  // the main block ends at the space bar
    const auto plain = static_cast<uint8_t>(r.typed.plain & 0xFF);
    if (plain < 0x20) continue;  // not a character key (Esc, Bksp, Tab, Enter, the shifts)
    // 'a' and 'A' both give Key::A; whether Shift is needed is left to the caller.
    if (plain == c || (r.typed.shift & 0xFF) == c) return r.key;
  }
  return std::nullopt;
}

std::optional<PcKey> key_for_ascii(uint8_t code) {
  // These codes must be picked out before the Ctrl+letter rule below, which would turn 8, 9 and 13
  // into Ctrl-H, Ctrl-I and Ctrl-M.
  switch (code) {
    case 0: return std::nullopt;
    case 8: return pc_key(Key::Backspace);
    case 9: return pc_key(Key::Tab);
    case 13: return pc_key(Key::Enter);
    case 27: return pc_key(Key::Esc);
    case 0x1C: return pc_key(Key::Backslash, kCtrl);
    case 0x1D: return pc_key(Key::RightBracket, kCtrl);
    case 0x1E: return pc_key(Key::D6, kCtrl);
    case 0x1F: return pc_key(Key::Minus, kCtrl);
    case 0x7F: return pc_key(Key::Backspace, kCtrl);
    default: break;
  }
  // Code 3 becomes 'c' and so Ctrl-C, 0x2E03. The result can be dereferenced unchecked because
  // codes 1 to 26 map to 'a' to 'z', and each of those letters has a row before Space.
  if (code < 0x1B) return pc_key(*key_of_character(static_cast<char32_t>('a' + code - 1)), kCtrl);
  if (code >= 0x80) {
    // Alt+numpad: the keystroke (code, scan 0) arrives as Alt comes up.
    return PcKey{Key::None, kAlt, Typed::Keystroke, {code, 0}};
  }
  const auto key = key_of_character(code);
  if (!key) return std::nullopt;
  // '!' is found on the 1 key, whose plain character differs, so Shift is held. A space matches
  // its plain character and needs none.
  const bool shifted = (row(*key).typed.plain & 0xFF) != code;
  return pc_key(*key, shifted ? kShift : 0);
}

// 'A' with Shift held gives 2A 1E here and 9E AA from break_codes. Key::None adds no bytes, but
// its held modifiers still do: a code from Alt+numpad sends 38, then B8.
ScanCodes make_codes(const PcKey& key) {
  ScanCodes out;
  for (const auto& m : kModifierKeys) {
    if (key.held & m.bit) append(out, row(m.key).make);
  }
  append(out, row(key.key).make);
  return out;
}

ScanCodes break_codes(const PcKey& key) {
  ScanCodes out;
  append(out, row(key.key).up);
  // Walking backwards nests the modifiers: Ctrl and Alt go down as 1D 38 and come up as B8 9D.
  for (auto m = std::rbegin(kModifierKeys); m != std::rend(kModifierKeys); ++m) {
    if (key.held & m->bit) append(out, row(m->key).up);
  }
  return out;
}

}  // namespace pc
