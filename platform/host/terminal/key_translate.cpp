// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/key_translate.cpp: terminal keys to PC keys; the keystrokes come from the
// keyboard's one table (platform/machine/pc_keys.cpp).
#include "platform/host/terminal/key_translate.h"

#include "platform/machine/cp437.h"

namespace pc::terminal {
namespace {

// The terminal's modifier bits as the PC's.
uint8_t pc_modifiers(uint8_t mods) {
  uint8_t m = 0;
  if (mods & kModShift) m |= kShift;
  if (mods & kModCtrl) m |= kCtrl;
  if (mods & kModAlt) m |= kAlt;
  return m;
}

char32_t lower(char32_t c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Alt with a character key: the key's Alt keystroke, Ctrl held too when it was.
std::optional<PcKey> alt_character(char32_t c, uint8_t mods) {
  c = lower(c);
  if (c >= 0x80) return std::nullopt;
  const auto typed = key_for_ascii(static_cast<uint8_t>(c));
  if (!typed || typed->key == Key::None) return std::nullopt;
  PcKey k = pc_key(typed->key, kAlt);
  k.held = mods & (kAlt | kCtrl);
  return k;
}

// Ctrl with a character key: the control code of the key, where it has one.
std::optional<PcKey> ctrl_character(char32_t c) {
  // NUL comes as Ctrl with a space; the PC types it as Ctrl-2 (Ctrl-@).
  const auto key = c == ' ' ? Key::D2 : key_of_character(lower(c));
  if (!key) return std::nullopt;
  PcKey k = pc_key(*key, kCtrl);
  if (k.typed == Typed::Nothing) return std::nullopt;
  return k;
}

struct NamedPcKey {
  NamedKey named;
  Key key;
};
constexpr NamedPcKey kNamedKeys[] = {
    {NamedKey::Up, Key::Up},         {NamedKey::Down, Key::Down},
    {NamedKey::Left, Key::Left},     {NamedKey::Right, Key::Right},
    {NamedKey::Home, Key::Home},     {NamedKey::End, Key::End},
    {NamedKey::PageUp, Key::PageUp}, {NamedKey::PageDown, Key::PageDown},
    {NamedKey::Insert, Key::Insert}, {NamedKey::Delete, Key::Delete},
    {NamedKey::Center, Key::Kp5},    {NamedKey::F1, Key::F1},
    {NamedKey::F2, Key::F2},         {NamedKey::F3, Key::F3},
    {NamedKey::F4, Key::F4},         {NamedKey::F5, Key::F5},
    {NamedKey::F6, Key::F6},         {NamedKey::F7, Key::F7},
    {NamedKey::F8, Key::F8},         {NamedKey::F9, Key::F9},
    {NamedKey::F10, Key::F10},       {NamedKey::F11, Key::F11},
    {NamedKey::F12, Key::F12},       {NamedKey::Enter, Key::Enter},
    {NamedKey::Tab, Key::Tab},       {NamedKey::Backspace, Key::Backspace},
    {NamedKey::Escape, Key::Esc},
};

}  // namespace

std::optional<PcKey> pc_key_of(const TermKey& key) {
  const uint8_t mods = pc_modifiers(key.mods);
  switch (key.named) {
    case NamedKey::None: {
      if (mods & kAlt) return alt_character(key.ch, mods);
      if (mods & kCtrl) return ctrl_character(key.ch);
      // Typed text never makes a control code: the glyphs of 1-31 and 127 (a heart, U+2665, is
      // CP437 3) would otherwise arrive as Ctrl keys, even as the break key.
      const auto code = unicode_to_cp437(key.ch);
      if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
      return key_for_ascii(*code);
    }
    // Lone modifiers and locks reach port 0x60 only.
    case NamedKey::Shift: return pc_key(Key::LeftShift);
    case NamedKey::Alt: return pc_key(Key::LeftAlt);
    case NamedKey::Ctrl: return pc_key(Key::LeftCtrl);
    case NamedKey::CapsLock: return pc_key(Key::CapsLock);
    case NamedKey::NumLock: return pc_key(Key::NumLock);
    case NamedKey::ScrollLock: return pc_key(Key::ScrollLock);
    case NamedKey::Pause:
      if (mods & kCtrl) return pc_key(Key::Break, kCtrl);
      return std::nullopt;
    default: break;
  }
  for (const NamedPcKey& n : kNamedKeys) {
    if (n.named == key.named) return pc_key(n.key, mods);
  }
  return std::nullopt;
}

}  // namespace pc::terminal
