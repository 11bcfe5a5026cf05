// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/dom_keys.cpp: KeyboardEvent.code to the PC key at its place, KeyboardEvent.key
// to its text.
#include "platform/host/web/dom_keys.h"

#include <optional>

#include "platform/machine/cp437.h"

namespace pc::web {
namespace {

constexpr KeyPlace<std::string_view> kPlaces[] = {
    {"KeyA", Key::A},
    {"KeyB", Key::B},
    {"KeyC", Key::C},
    {"KeyD", Key::D},
    {"KeyE", Key::E},
    {"KeyF", Key::F},
    {"KeyG", Key::G},
    {"KeyH", Key::H},
    {"KeyI", Key::I},
    {"KeyJ", Key::J},
    {"KeyK", Key::K},
    {"KeyL", Key::L},
    {"KeyM", Key::M},
    {"KeyN", Key::N},
    {"KeyO", Key::O},
    {"KeyP", Key::P},
    {"KeyQ", Key::Q},
    {"KeyR", Key::R},
    {"KeyS", Key::S},
    {"KeyT", Key::T},
    {"KeyU", Key::U},
    {"KeyV", Key::V},
    {"KeyW", Key::W},
    {"KeyX", Key::X},
    {"KeyY", Key::Y},
    {"KeyZ", Key::Z},
    {"Digit1", Key::D1},
    {"Digit2", Key::D2},
    {"Digit3", Key::D3},
    {"Digit4", Key::D4},
    {"Digit5", Key::D5},
    {"Digit6", Key::D6},
    {"Digit7", Key::D7},
    {"Digit8", Key::D8},
    {"Digit9", Key::D9},
    {"Digit0", Key::D0},
    {"Minus", Key::Minus},
    {"Equal", Key::Equals},
    {"BracketLeft", Key::LeftBracket},
    {"BracketRight", Key::RightBracket},
    {"Backslash", Key::Backslash},
    {"Semicolon", Key::Semicolon},
    {"Quote", Key::Apostrophe},
    {"Backquote", Key::Grave},
    {"Comma", Key::Comma},
    {"Period", Key::Period},
    {"Slash", Key::Slash},
    {"Space", Key::Space},
    {"IntlBackslash", Key::NonUsBackslash},
    {"Enter", Key::Enter},
    {"Escape", Key::Esc},
    {"Backspace", Key::Backspace},
    {"Tab", Key::Tab},
    {"F1", Key::F1},
    {"F2", Key::F2},
    {"F3", Key::F3},
    {"F4", Key::F4},
    {"F5", Key::F5},
    {"F6", Key::F6},
    {"F7", Key::F7},
    {"F8", Key::F8},
    {"F9", Key::F9},
    {"F10", Key::F10},
    {"F11", Key::F11},
    {"F12", Key::F12},
    {"Insert", Key::Insert},
    {"Home", Key::Home},
    {"PageUp", Key::PageUp},
    {"Delete", Key::Delete},
    {"End", Key::End},
    {"PageDown", Key::PageDown},
    {"ArrowRight", Key::Right},
    {"ArrowLeft", Key::Left},
    {"ArrowDown", Key::Down},
    {"ArrowUp", Key::Up},
    {"NumpadEnter", Key::KpEnter},
    {"Pause", Key::Pause},
    {"Numpad7", Key::Kp7},
    {"Numpad8", Key::Kp8},
    {"Numpad9", Key::Kp9},
    {"Numpad4", Key::Kp4},
    {"Numpad5", Key::Kp5},
    {"Numpad6", Key::Kp6},
    {"Numpad1", Key::Kp1},
    {"Numpad2", Key::Kp2},
    {"Numpad3", Key::Kp3},
    {"Numpad0", Key::Kp0},
    {"NumpadDecimal", Key::KpPeriod},
    {"NumpadDivide", Key::KpDivide},
    {"NumpadMultiply", Key::KpMultiply},
    {"NumpadSubtract", Key::KpMinus},
    {"NumpadAdd", Key::KpPlus},
    {"ShiftLeft", Key::LeftShift},
    {"ShiftRight", Key::RightShift},
    {"ControlLeft", Key::LeftCtrl},
    {"ControlRight", Key::RightCtrl},
    {"AltLeft", Key::LeftAlt},
    {"AltRight", Key::RightAlt},
    {"MetaLeft", Key::LeftGui},
    {"MetaRight", Key::RightGui},
    {"ContextMenu", Key::Menu},
    {"CapsLock", Key::CapsLock},
    {"NumLock", Key::NumLock},
    {"ScrollLock", Key::ScrollLock},
    {"PrintScreen", Key::PrintScreen},
};

// The modifiers as a PC keyboard sees them. AltGr arrives as Ctrl+Alt on some systems: it
// chooses characters, it is not a combination.
uint8_t pc_modifiers(uint8_t mods) {
  uint8_t m = 0;
  if (mods & kDomShift) m |= kShift;
  if ((mods & kDomAltGraph) == 0) {
    if (mods & kDomCtrl) m |= kCtrl;
    if (mods & kDomAlt) m |= kAlt;
  }
  return m;
}

// The one character KeyboardEvent.key holds for a printing key; nothing for "Dead", "Process",
// named values ("Enter") and anything longer than one code point.
std::optional<char32_t> single_character(std::string_view key) {
  size_t pos = 0;
  const auto c = decode_utf8(key, pos);
  if (!c || pos != key.size()) return std::nullopt;
  return *c;
}

char32_t lower_case(char32_t c) { return c >= U'A' && c <= U'Z' ? c - U'A' + U'a' : c; }

}  // namespace

bool DomKeyboard::known(std::string_view code) { return place_of(kPlaces, code).has_value(); }

std::vector<KeyChange> DomKeyboard::key_down(std::string_view code, std::string_view key,
                                             uint8_t mods) {
  const auto place = place_of(kPlaces, code);
  if (!place) return {};
  LayoutKeyboard::Press press;
  press.place = *place;
  press.key = kPlaces[*place].key;
  press.mods = pc_modifiers(mods);
  press.text = single_character(key);
  // The page reports the keypad's meaning: a digit with Num Lock on (or Shift held), else a
  // cursor key's name.
  press.keypad_types = press.text && (press.mods & (kCtrl | kAlt)) == 0;
  if (press.text) press.letter = lower_case(*press.text);  // the key's letter, shifted or not
  return keys_.key_down(press);
}

std::vector<KeyChange> DomKeyboard::key_up(std::string_view code) {
  const auto place = place_of(kPlaces, code);
  return place ? keys_.key_up(*place) : std::vector<KeyChange>{};
}

std::vector<KeyChange> DomKeyboard::text(std::string_view utf8) {
  std::u32string characters;
  for (size_t pos = 0; pos < utf8.size();) {
    const auto c = decode_utf8(utf8, pos);
    if (!c) break;  // the page's strings are whole UTF-8
    characters += *c;
  }
  return keys_.keyless_text(characters);
}

}  // namespace pc::web
