// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/layout_keyboard.cpp: what a key types under the layout, or as the PC key
// itself.
#include "platform/host/core/layout_keyboard.h"

#include <algorithm>

#include "platform/machine/cp437.h"

namespace pc {
namespace {

// What a PC key types when it goes down.
enum class Role : uint8_t {
  Character,   // the text the layout gives it; with Ctrl or Alt, a combination
  Keypad,      // a digit or the point (Press::keypad_types), else a cursor key
  KeypadText,  // / * - + : always a character
  Named,       // a keystroke of its own (Enter, F1, Up...)
  PortOnly,    // shifts, locks: port 0x60 only
};

Role role_of(Key key) {
  switch (key) {
    case Key::Kp7:
    case Key::Kp8:
    case Key::Kp9:
    case Key::Kp4:
    case Key::Kp5:
    case Key::Kp6:
    case Key::Kp1:
    case Key::Kp2:
    case Key::Kp3:
    case Key::Kp0:
    case Key::KpPeriod: return Role::Keypad;
    case Key::KpDivide:
    case Key::KpMultiply:
    case Key::KpMinus:
    case Key::KpPlus: return Role::KeypadText;
    case Key::Esc:
    case Key::Backspace:
    case Key::Tab:
    case Key::Enter:
    case Key::KpEnter:
    case Key::F1:
    case Key::F2:
    case Key::F3:
    case Key::F4:
    case Key::F5:
    case Key::F6:
    case Key::F7:
    case Key::F8:
    case Key::F9:
    case Key::F10:
    case Key::F11:
    case Key::F12:
    case Key::Insert:
    case Key::Home:
    case Key::PageUp:
    case Key::Delete:
    case Key::End:
    case Key::PageDown:
    case Key::Right:
    case Key::Left:
    case Key::Down:
    case Key::Up:
    case Key::Pause:
    case Key::Break: return Role::Named;
    case Key::None:
    case Key::LeftShift:
    case Key::RightShift:
    case Key::LeftCtrl:
    case Key::RightCtrl:
    case Key::LeftAlt:
    case Key::RightAlt:
    case Key::LeftGui:
    case Key::RightGui:
    case Key::Menu:
    case Key::CapsLock:
    case Key::NumLock:
    case Key::ScrollLock:
    case Key::PrintScreen: return Role::PortOnly;
    default:
      return Role::Character;  // the main block's character keys, the space bar and the 102nd key
  }
}

// The character at a character key's place on a US keyboard: what Alt combines with it.
char32_t us_character(Key key) {
  // The 102nd key types through the host's text only; on a US board its place holds the backslash.
  if (key == Key::NonUsBackslash) return U'\\';
  return bios_keystroke(key, 0)->ascii;
}

// The scan code the BIOS gives a key's typed characters: its make code (after any E0).
uint8_t scan_of(Key key) { return make_codes(port_key(key)).back(); }

// The CP437 code a character of the layout types; text never makes a control code (a heart,
// CP437 3, must not arrive as Ctrl-C).
std::optional<uint8_t> typed_code(char32_t c) {
  const auto code = unicode_to_cp437(c);
  if (!code || *code < 0x20 || *code == 0x7F) return std::nullopt;
  return code;
}

// The key typing the character the layout gave it, with the key's own scan code.
PcKey typing(Key key, char32_t c) {
  PcKey k = port_key(key);
  if (const auto code = typed_code(c)) {
    k.typed = Typed::Keystroke;
    k.stroke = {*code, scan_of(key)};
  }
  return k;
}

// Ctrl takes the layout's letter (Ctrl-C stays Ctrl-C on any layout); Alt the key's place.
PcKey combination(const LayoutKeyboard::Press& p) {
  char32_t ch = us_character(p.key);
  if ((p.mods & kAlt) == 0 && p.letter >= U'a' && p.letter <= U'z') ch = p.letter;
  PcKey k = port_key(p.key);
  const auto typed_as = key_of_character(ch);
  if (const auto stroke = typed_as ? bios_keystroke(*typed_as, p.mods) : std::nullopt) {
    k.typed = Typed::Keystroke;
    k.stroke = *stroke;
    if (stroke->ascii != 0) k.stroke.scan = scan_of(p.key);
  }
  return k;
}

KeyChange down(PcKey key) { return {key, false}; }

}  // namespace

std::vector<KeyChange> LayoutKeyboard::key_down(const Press& p) {
  const auto seen = [&](const Held& h) { return h.place == p.place; };
  if (std::none_of(held_.begin(), held_.end(), seen)) held_.push_back({p.place, p.key});
  swallow_text_ = false;
  const bool combined = (p.mods & (kCtrl | kAlt)) != 0;

  Role role = role_of(p.key);
  if (role == Role::Keypad && p.keypad_types) role = Role::KeypadText;

  switch (role) {
    case Role::PortOnly: return {down(port_key(p.key))};
    case Role::Character:
      if (combined) {
        swallow_text_ = true;
        return {down(combination(p))};
      }
      [[fallthrough]];
    case Role::KeypadText:
      // Without the text (a dead key, or text to come) the key reaches the port only.
      text_scan_ = scan_of(p.key);
      return {down(p.text ? typing(p.key, *p.text) : port_key(p.key))};
    case Role::Keypad:
    case Role::Named: {
      text_scan_ = 0;
      PcKey k = pc_key(p.key == Key::Pause && (p.mods & kCtrl) ? Key::Break : p.key, p.mods);
      k.held = 0;  // the modifier keys went down by themselves
      return {down(k)};
    }
  }
  return {};
}

std::vector<KeyChange> LayoutKeyboard::key_up(size_t place) {
  const auto it =
      std::find_if(held_.begin(), held_.end(), [&](const Held& h) { return h.place == place; });
  if (it == held_.end()) return {};  // never seen going down here (it went down elsewhere)
  const PcKey k = port_key(it->key);
  held_.erase(it);
  if (break_codes(k).count == 0) return {};  // Pause sends it all on the way down
  return {KeyChange{k, true}};
}

std::vector<KeyChange> LayoutKeyboard::text(std::u32string_view characters) {
  if (swallow_text_) {
    swallow_text_ = false;
    return {};
  }
  std::vector<KeyChange> changes;
  for (const char32_t c : characters) {
    const auto code = typed_code(c);
    if (!code) continue;
    uint8_t scan = text_scan_;
    if (scan == 0) {
      // Text without a key (an input method): the US key of an ASCII character, else none.
      const auto typed = key_for_ascii(*code);
      scan = typed ? typed->stroke.scan : 0;
    }
    changes.push_back(down(PcKey{Key::None, 0, Typed::Keystroke, {*code, scan}}));
  }
  return changes;
}

std::vector<KeyChange> LayoutKeyboard::keyless_text(std::u32string_view characters) {
  text_scan_ = 0;
  swallow_text_ = false;
  return text(characters);
}

std::vector<KeyChange> LayoutKeyboard::release_all() {
  std::vector<KeyChange> changes;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    const PcKey k = port_key(it->key);
    if (break_codes(k).count != 0) changes.push_back(KeyChange{k, true});
  }
  held_.clear();
  swallow_text_ = false;
  text_scan_ = 0;
  return changes;
}

}  // namespace pc
