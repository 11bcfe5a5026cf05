// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/sdl_keys.cpp: SDL scancodes to the PC keys at their places, SDL text to
// keystrokes.
#include "platform/host/window/sdl_keys.h"

#include <string>

namespace pc::window {
namespace {

// Turns SDL keyboard events into PC key changes, along two streams that meet in one layout
// keyboard. A press or release is looked up in this table by scancode, and the row's index, its
// place, stands for the physical key from press to release. A press also carries the modifiers,
// the keypad's meaning and the layout's letter, while the text SDL reports is decoded from UTF-8
// and handed over on its own. A scancode without a row changes nothing, down or up. Rows may share
// a PC key, as the two backslash scancodes do, yet each has its own place.
constexpr KeyPlace<SDL_Scancode> kPlaces[] = {
    {SDL_SCANCODE_A, Key::A},
    {SDL_SCANCODE_B, Key::B},
    {SDL_SCANCODE_C, Key::C},
    {SDL_SCANCODE_D, Key::D},
    {SDL_SCANCODE_E, Key::E},
    {SDL_SCANCODE_F, Key::F},
    {SDL_SCANCODE_G, Key::G},
    {SDL_SCANCODE_H, Key::H},
    {SDL_SCANCODE_I, Key::I},
    {SDL_SCANCODE_J, Key::J},
    {SDL_SCANCODE_K, Key::K},
    {SDL_SCANCODE_L, Key::L},
    {SDL_SCANCODE_M, Key::M},
    {SDL_SCANCODE_N, Key::N},
    {SDL_SCANCODE_O, Key::O},
    {SDL_SCANCODE_P, Key::P},
    {SDL_SCANCODE_Q, Key::Q},
    {SDL_SCANCODE_R, Key::R},
    {SDL_SCANCODE_S, Key::S},
    {SDL_SCANCODE_T, Key::T},
    {SDL_SCANCODE_U, Key::U},
    {SDL_SCANCODE_V, Key::V},
    {SDL_SCANCODE_W, Key::W},
    {SDL_SCANCODE_X, Key::X},
    {SDL_SCANCODE_Y, Key::Y},
    {SDL_SCANCODE_Z, Key::Z},
    {SDL_SCANCODE_1, Key::D1},
    {SDL_SCANCODE_2, Key::D2},
    {SDL_SCANCODE_3, Key::D3},
    {SDL_SCANCODE_4, Key::D4},
    {SDL_SCANCODE_5, Key::D5},
    {SDL_SCANCODE_6, Key::D6},
    {SDL_SCANCODE_7, Key::D7},
    {SDL_SCANCODE_8, Key::D8},
    {SDL_SCANCODE_9, Key::D9},
    {SDL_SCANCODE_0, Key::D0},
    {SDL_SCANCODE_MINUS, Key::Minus},
    {SDL_SCANCODE_EQUALS, Key::Equals},
    {SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket},
    {SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket},
    {SDL_SCANCODE_BACKSLASH, Key::Backslash},
    {SDL_SCANCODE_NONUSHASH, Key::Backslash},
    {SDL_SCANCODE_SEMICOLON, Key::Semicolon},
    {SDL_SCANCODE_APOSTROPHE, Key::Apostrophe},
    {SDL_SCANCODE_GRAVE, Key::Grave},
    {SDL_SCANCODE_COMMA, Key::Comma},
    {SDL_SCANCODE_PERIOD, Key::Period},
    {SDL_SCANCODE_SLASH, Key::Slash},
    {SDL_SCANCODE_SPACE, Key::Space},
    {SDL_SCANCODE_NONUSBACKSLASH, Key::NonUsBackslash},
    {SDL_SCANCODE_RETURN, Key::Enter},
    {SDL_SCANCODE_ESCAPE, Key::Esc},
    {SDL_SCANCODE_BACKSPACE, Key::Backspace},
    {SDL_SCANCODE_TAB, Key::Tab},
    {SDL_SCANCODE_F1, Key::F1},
    {SDL_SCANCODE_F2, Key::F2},
    {SDL_SCANCODE_F3, Key::F3},
    {SDL_SCANCODE_F4, Key::F4},
    {SDL_SCANCODE_F5, Key::F5},
    {SDL_SCANCODE_F6, Key::F6},
    {SDL_SCANCODE_F7, Key::F7},
    {SDL_SCANCODE_F8, Key::F8},
    {SDL_SCANCODE_F9, Key::F9},
    {SDL_SCANCODE_F10, Key::F10},
    {SDL_SCANCODE_F11, Key::F11},
    {SDL_SCANCODE_F12, Key::F12},
    {SDL_SCANCODE_INSERT, Key::Insert},
    {SDL_SCANCODE_HOME, Key::Home},
    {SDL_SCANCODE_PAGEUP, Key::PageUp},
    {SDL_SCANCODE_DELETE, Key::Delete},
    {SDL_SCANCODE_END, Key::End},
    {SDL_SCANCODE_PAGEDOWN, Key::PageDown},
    {SDL_SCANCODE_RIGHT, Key::Right},
    {SDL_SCANCODE_LEFT, Key::Left},
    {SDL_SCANCODE_DOWN, Key::Down},
    {SDL_SCANCODE_UP, Key::Up},
    {SDL_SCANCODE_KP_ENTER, Key::KpEnter},
    {SDL_SCANCODE_PAUSE, Key::Pause},
    {SDL_SCANCODE_KP_7, Key::Kp7},
    {SDL_SCANCODE_KP_8, Key::Kp8},
    {SDL_SCANCODE_KP_9, Key::Kp9},
    {SDL_SCANCODE_KP_4, Key::Kp4},
    {SDL_SCANCODE_KP_5, Key::Kp5},
    {SDL_SCANCODE_KP_6, Key::Kp6},
    {SDL_SCANCODE_KP_1, Key::Kp1},
    {SDL_SCANCODE_KP_2, Key::Kp2},
    {SDL_SCANCODE_KP_3, Key::Kp3},
    {SDL_SCANCODE_KP_0, Key::Kp0},
    {SDL_SCANCODE_KP_PERIOD, Key::KpPeriod},
    {SDL_SCANCODE_KP_DIVIDE, Key::KpDivide},
    {SDL_SCANCODE_KP_MULTIPLY, Key::KpMultiply},
    {SDL_SCANCODE_KP_MINUS, Key::KpMinus},
    {SDL_SCANCODE_KP_PLUS, Key::KpPlus},
    {SDL_SCANCODE_LSHIFT, Key::LeftShift},
    {SDL_SCANCODE_RSHIFT, Key::RightShift},
    {SDL_SCANCODE_LCTRL, Key::LeftCtrl},
    {SDL_SCANCODE_RCTRL, Key::RightCtrl},
    {SDL_SCANCODE_LALT, Key::LeftAlt},
    {SDL_SCANCODE_RALT, Key::RightAlt},
    {SDL_SCANCODE_LGUI, Key::LeftGui},
    {SDL_SCANCODE_RGUI, Key::RightGui},
    {SDL_SCANCODE_APPLICATION, Key::Menu},
    {SDL_SCANCODE_CAPSLOCK, Key::CapsLock},
    {SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock},
    {SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock},
    {SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen},
};

// The modifiers as a PC keyboard sees them. AltGr (SDL's Mode) is not Alt: it picks characters.
uint8_t pc_modifiers(uint16_t mod) {
  // SDL's masks join the left and right bits, so either Shift, Ctrl or Alt sets the one flag. Num
  // Lock has no flag here; key_down tests it in SDL's own bits.
  uint8_t m = 0;
  if (mod & KMOD_SHIFT) m |= kShift;
  if (mod & KMOD_CTRL) m |= kCtrl;
  if (mod & KMOD_ALT) m |= kAlt;
  return m;
}

// One code point from the front of text (advanced past it); nothing at the end or for a
// malformed sequence (whose first byte is skipped).
std::optional<char32_t> next_code_point(const char*& text) {
  // Plain char may be signed: 0xC3 would then be negative and pass the ASCII test below.
  const auto lead = static_cast<unsigned char>(*text);
  // The pointer stays on the terminator, so it is not carried past the end of the string.
  if (lead == 0) return std::nullopt;
  ++text;
  if (lead < 0x80) return lead;
  // The lead byte gives the number of continuation bytes; -1 marks 0x80 to 0xBF, which cannot
  // begin a character.
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  // A bad lead byte gives the replacement character, not nothing, so the caller's loop goes on
  // with the rest of the text.
  if (extra < 0 || lead >= 0xF8) return U'\uFFFD';
  // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three more bytes.
  // For C3 A9, 0xC3 leaves 3, and (3 << 6) | 0x29 is 0xE9.
  char32_t c = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto b = static_cast<unsigned char>(*text);
    // The byte that does not fit is left unread, as it may begin the next character: C3 41 gives
    // U+FFFD, then A. The terminator fails this test too, which stops a cut-off sequence at the
    // end of the string.
    if ((b & 0xC0) != 0x80) return U'\uFFFD';
    c = (c << 6) | (b & 0x3F);
    ++text;
  }
  return c;
}

}  // namespace

std::optional<Key> pc_key_at(SDL_Scancode scancode) {
  const auto place = place_of(kPlaces, scancode);
  if (!place) return std::nullopt;
  return kPlaces[*place].key;
}

// The text arrives as a separate event, so one keystroke can take two calls here; keys_ carries
// what links them.
std::vector<KeyChange> SdlKeyboard::translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: return key_down(event.key);
    case SDL_KEYUP: return key_up(event.key);
    case SDL_TEXTINPUT: return text(event.text.text);
    default: return {};
  }
}

// Gathers what the event knows about the press and leaves the choice of key changes to keys_. The
// raw modifier word is kept beside the PC flags because the keypad rule needs Num Lock. That rule
// gives true for Shift alone with Num Lock off, but false once Ctrl or Alt is held as well.
std::vector<KeyChange> SdlKeyboard::key_down(const SDL_KeyboardEvent& key) {
  const auto place = place_of(kPlaces, key.keysym.scancode);
  if (!place) return {};
  const uint16_t mod = key.keysym.mod;
  LayoutKeyboard::Press press;
  press.place = *place;
  press.key = kPlaces[*place].key;
  press.mods = pc_modifiers(mod);
  // Shift with a keypad key and Num Lock off types the digit, as Num Lock on would.
  press.keypad_types =
      (mod & KMOD_NUM) != 0 || ((press.mods & (kCtrl | kAlt)) == 0 && (mod & KMOD_SHIFT) != 0);
  // The text comes after the key, as an event of its own; the keysym is the layout's letter.
  press.letter = static_cast<char32_t>(key.keysym.sym);
  return keys_.key_down(press);
}

// The place alone identifies the key, so a release matches its press even if the modifiers or the
// layout changed in between.
std::vector<KeyChange> SdlKeyboard::key_up(const SDL_KeyboardEvent& key) {
  const auto place = place_of(kPlaces, key.keysym.scancode);
  return place ? keys_.key_up(*place) : std::vector<KeyChange>{};
}

std::vector<KeyChange> SdlKeyboard::text(const char* utf8) {
  // The whole event is decoded first and passed on in one call, so its characters stay together.
  std::u32string characters;
  while (const auto c = next_code_point(utf8)) characters += *c;
  return keys_.text(characters);
}

}  // namespace pc::window
