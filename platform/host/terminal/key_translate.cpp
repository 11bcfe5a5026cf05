// platform/host/terminal/key_translate.cpp: BIOS scan codes of the modified keys (enhanced
// keyboard BIOS), built on the US keyboard table.
#include "platform/host/terminal/key_translate.h"

#include <initializer_list>

namespace pc::terminal {
namespace {

constexpr uint8_t kCtrlMake = 0x1D;
constexpr uint8_t kShiftMake = 0x2A;
constexpr uint8_t kAltMake = 0x38;
constexpr uint8_t kBreakBit = 0x80;

// The key's own make code: the last byte of its down sequence (after any Shift, Ctrl or E0).
uint8_t own_make(const PcKey& k) { return k.make_size ? k.make[k.make_size - 1] : 0; }

// A keystroke (ascii, scan) on the physical key `base`, with the modifier keys held around it.
PcKey with_modifiers(const PcKey& base, uint8_t ascii, uint8_t scan, uint8_t mods) {
  PcKey k;
  k.delivery = base.delivery;
  k.ascii = ascii;
  k.scan = scan;
  auto push_make = [&](uint8_t c) { if (k.make_size < k.make.size()) k.make[k.make_size++] = c; };
  auto push_break = [&](uint8_t c) { if (k.break_size < k.brk.size()) k.brk[k.break_size++] = c; };
  if (mods & kModCtrl) push_make(kCtrlMake);
  if (mods & kModAlt) push_make(kAltMake);
  if (mods & kModShift) push_make(kShiftMake);
  // The key itself: its make sequence without the modifiers the table put in front of it.
  for (uint8_t c : base.make_codes()) {
    if (c == kShiftMake || c == kCtrlMake || c == kAltMake) continue;
    push_make(c);
  }
  for (uint8_t c : base.break_codes()) {
    if (c == (kShiftMake | kBreakBit) || c == (kCtrlMake | kBreakBit) || c == (kAltMake | kBreakBit)) continue;
    push_break(c);
  }
  if (mods & kModShift) push_break(kShiftMake | kBreakBit);
  if (mods & kModAlt) push_break(kAltMake | kBreakBit);
  if (mods & kModCtrl) push_break(kCtrlMake | kBreakBit);
  return k;
}

struct ExtendedScans {
  NamedKey key;
  const char* name;
  uint8_t plain, shift, ctrl, alt;
};
// Scan codes of the extended keystrokes by modifier (ASCII 0 in every case).
constexpr ExtendedScans kExtended[] = {
    {NamedKey::Up, "Up", 0x48, 0x48, 0x8D, 0x98},
    {NamedKey::Down, "Down", 0x50, 0x50, 0x91, 0xA0},
    {NamedKey::Left, "Left", 0x4B, 0x4B, 0x73, 0x9B},
    {NamedKey::Right, "Right", 0x4D, 0x4D, 0x74, 0x9D},
    {NamedKey::Home, "Home", 0x47, 0x47, 0x77, 0x97},
    {NamedKey::End, "End", 0x4F, 0x4F, 0x75, 0x9F},
    {NamedKey::PageUp, "PgUp", 0x49, 0x49, 0x84, 0x99},
    {NamedKey::PageDown, "PgDn", 0x51, 0x51, 0x76, 0xA1},
    {NamedKey::Insert, "Ins", 0x52, 0x52, 0x92, 0xA2},
    {NamedKey::Delete, "Del", 0x53, 0x53, 0x93, 0xA3},
    {NamedKey::F1, "F1", 0x3B, 0x54, 0x5E, 0x68},
    {NamedKey::F2, "F2", 0x3C, 0x55, 0x5F, 0x69},
    {NamedKey::F3, "F3", 0x3D, 0x56, 0x60, 0x6A},
    {NamedKey::F4, "F4", 0x3E, 0x57, 0x61, 0x6B},
    {NamedKey::F5, "F5", 0x3F, 0x58, 0x62, 0x6C},
    {NamedKey::F6, "F6", 0x40, 0x59, 0x63, 0x6D},
    {NamedKey::F7, "F7", 0x41, 0x5A, 0x64, 0x6E},
    {NamedKey::F8, "F8", 0x42, 0x5B, 0x65, 0x6F},
    {NamedKey::F9, "F9", 0x43, 0x5C, 0x66, 0x70},
    {NamedKey::F10, "F10", 0x44, 0x5D, 0x67, 0x71},
    {NamedKey::F11, "F11", 0x85, 0x87, 0x89, 0x8B},
    {NamedKey::F12, "F12", 0x86, 0x88, 0x8A, 0x8C},
};

uint8_t pick(uint8_t mods, uint8_t plain, uint8_t shift, uint8_t ctrl, uint8_t alt) {
  if (mods & kModAlt) return alt;
  if (mods & kModCtrl) return ctrl;
  if (mods & kModShift) return shift;
  return plain;
}

PcKey port_only(uint8_t make) {
  PcKey k;
  k.delivery = KeyDelivery::PortOnly;
  k.scan = make;
  k.make[k.make_size++] = make;
  k.brk[k.break_size++] = static_cast<uint8_t>(make | kBreakBit);
  return k;
}

// Alt with a main-block key: ASCII 0 and the key's scan code; the digit row and - = have scan
// codes of their own.
std::optional<PcKey> alt_character(char32_t c, uint8_t mods) {
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  if (c >= 0x80) return std::nullopt;
  const auto base = key_for_ascii(static_cast<uint8_t>(c));
  if (!base) return std::nullopt;
  uint8_t scan = own_make(*base);
  if (c >= '1' && c <= '9') scan = static_cast<uint8_t>(0x78 + (c - '1'));
  if (c == '0') scan = 0x81;
  if (c == '-') scan = 0x82;
  if (c == '=') scan = 0x83;
  return with_modifiers(*base, 0, scan, mods & (kModAlt | kModCtrl));
}

// Ctrl with a character key: the control code of the key, where it has one.
std::optional<PcKey> ctrl_character(char32_t c) {
  if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
  if (c >= 'a' && c <= 'z') {
    const char name[] = {'C', 't', 'r', 'l', '-', static_cast<char>(c), 0};
    return key_for_name(name);
  }
  uint8_t code = 0;
  switch (c) {
    case '[': code = 0x1B; break;
    case '\\': code = 0x1C; break;
    case ']': code = 0x1D; break;
    case '^': case '6': code = 0x1E; break;
    case '_': case '-': code = 0x1F; break;
    case ' ': case '@': case '2': {
      const auto two = key_for_ascii('2');
      return with_modifiers(*two, 0, 0x03, kModCtrl);
    }
    default: return std::nullopt;
  }
  if (code == 0x1B) {
    const auto bracket = key_for_ascii('[');
    return with_modifiers(*bracket, 0x1B, 0x1A, kModCtrl);
  }
  return key_for_ascii(code);
}

}  // namespace

std::optional<PcKey> pc_key(const TermKey& key) {
  const uint8_t mods = key.mods;
  switch (key.named) {
    case NamedKey::None: {
      if (mods & kModAlt) return alt_character(key.ch, mods);
      if (mods & kModCtrl) return ctrl_character(key.ch);
      // Typed text never makes a control code: the glyphs of 1-31 and 127 (a heart, U+2665, is
      // CP437 3) would otherwise arrive as Ctrl keys, even as the break key.
      const auto code = unicode_to_cp437(key.ch);
      if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
      return key_for_ascii(*code);
    }
    case NamedKey::Enter: {
      const auto base = key_for_name("Enter");
      return with_modifiers(*base, pick(mods, 13, 13, 10, 0), 0x1C, mods);
    }
    case NamedKey::Tab: {
      const auto base = key_for_name("Tab");
      return with_modifiers(*base, pick(mods, 9, 0, 0, 0), pick(mods, 0x0F, 0x0F, 0x94, 0xA5), mods);
    }
    case NamedKey::Backspace: {
      const auto base = key_for_name("Bksp");
      return with_modifiers(*base, pick(mods, 8, 8, 0x7F, 0), 0x0E, mods);
    }
    case NamedKey::Escape: {
      const auto base = key_for_name("Esc");
      return with_modifiers(*base, pick(mods, 27, 27, 27, 0), 0x01, mods);
    }
    case NamedKey::Center: {
      PcKey base = port_only(0x4C);
      base.delivery = KeyDelivery::Keystroke;
      return with_modifiers(base, 0, pick(mods, 0x4C, 0x4C, 0x8F, 0x4C), mods);
    }
    case NamedKey::Shift: return key_for_name("Shift");
    case NamedKey::Alt: return key_for_name("Alt");
    case NamedKey::Ctrl: return port_only(kCtrlMake);
    case NamedKey::CapsLock: return port_only(0x3A);
    case NamedKey::NumLock: return port_only(0x45);
    case NamedKey::ScrollLock: return port_only(0x46);
    case NamedKey::Pause:
      if (mods & kModCtrl) return key_for_name("Ctrl-Break");
      return std::nullopt;
    default: break;
  }
  for (const ExtendedScans& e : kExtended) {
    if (e.key != key.named) continue;
    const auto base = key_for_name(e.name);
    if (!base) return std::nullopt;
    return with_modifiers(*base, 0, pick(mods, e.plain, e.shift, e.ctrl, e.alt), mods);
  }
  return std::nullopt;
}

}  // namespace pc::terminal
