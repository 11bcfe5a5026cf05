// platform/host/window/sdl_keys.cpp: SDL scancodes to PC keys, SDL text to BIOS keystrokes.
#include "platform/host/window/sdl_keys.h"

#include <algorithm>

#include "platform/cp437.h"

namespace pc::window {
namespace {

enum class Kind : uint8_t {
  Character,   // types the text the layout gives it; with Ctrl or Alt, a combination
  Keypad,      // a digit or the point with Num Lock on, else a cursor key
  KeypadText,  // / * - + : always a character
  Named,       // a key with a keystroke of its own (Enter, F1, Up...)
  PortOnly,    // shifts, locks: port 0x60 only
};

struct KeyInfo {
  SDL_Scancode scancode;
  Key key;
  Kind kind;
  char us;  // the character at this place on a US keyboard (Character keys)
};

constexpr KeyInfo C(SDL_Scancode s, Key k, char us) { return {s, k, Kind::Character, us}; }
constexpr KeyInfo N(SDL_Scancode s, Key k) { return {s, k, Kind::Named, 0}; }
constexpr KeyInfo P(SDL_Scancode s, Key k) { return {s, k, Kind::PortOnly, 0}; }
constexpr KeyInfo K(SDL_Scancode s, Key k) { return {s, k, Kind::Keypad, 0}; }
constexpr KeyInfo T(SDL_Scancode s, Key k) { return {s, k, Kind::KeypadText, 0}; }

constexpr KeyInfo kKeys[] = {
    C(SDL_SCANCODE_A, Key::A, 'a'), C(SDL_SCANCODE_B, Key::B, 'b'), C(SDL_SCANCODE_C, Key::C, 'c'),
    C(SDL_SCANCODE_D, Key::D, 'd'), C(SDL_SCANCODE_E, Key::E, 'e'), C(SDL_SCANCODE_F, Key::F, 'f'),
    C(SDL_SCANCODE_G, Key::G, 'g'), C(SDL_SCANCODE_H, Key::H, 'h'), C(SDL_SCANCODE_I, Key::I, 'i'),
    C(SDL_SCANCODE_J, Key::J, 'j'), C(SDL_SCANCODE_K, Key::K, 'k'), C(SDL_SCANCODE_L, Key::L, 'l'),
    C(SDL_SCANCODE_M, Key::M, 'm'), C(SDL_SCANCODE_N, Key::N, 'n'), C(SDL_SCANCODE_O, Key::O, 'o'),
    C(SDL_SCANCODE_P, Key::P, 'p'), C(SDL_SCANCODE_Q, Key::Q, 'q'), C(SDL_SCANCODE_R, Key::R, 'r'),
    C(SDL_SCANCODE_S, Key::S, 's'), C(SDL_SCANCODE_T, Key::T, 't'), C(SDL_SCANCODE_U, Key::U, 'u'),
    C(SDL_SCANCODE_V, Key::V, 'v'), C(SDL_SCANCODE_W, Key::W, 'w'), C(SDL_SCANCODE_X, Key::X, 'x'),
    C(SDL_SCANCODE_Y, Key::Y, 'y'), C(SDL_SCANCODE_Z, Key::Z, 'z'), C(SDL_SCANCODE_1, Key::D1, '1'),
    C(SDL_SCANCODE_2, Key::D2, '2'), C(SDL_SCANCODE_3, Key::D3, '3'), C(SDL_SCANCODE_4, Key::D4, '4'),
    C(SDL_SCANCODE_5, Key::D5, '5'), C(SDL_SCANCODE_6, Key::D6, '6'), C(SDL_SCANCODE_7, Key::D7, '7'),
    C(SDL_SCANCODE_8, Key::D8, '8'), C(SDL_SCANCODE_9, Key::D9, '9'), C(SDL_SCANCODE_0, Key::D0, '0'),
    C(SDL_SCANCODE_MINUS, Key::Minus, '-'), C(SDL_SCANCODE_EQUALS, Key::Equals, '='),
    C(SDL_SCANCODE_LEFTBRACKET, Key::LeftBracket, '['),
    C(SDL_SCANCODE_RIGHTBRACKET, Key::RightBracket, ']'), C(SDL_SCANCODE_BACKSLASH, Key::Backslash, '\\'),
    C(SDL_SCANCODE_NONUSHASH, Key::Backslash, '\\'), C(SDL_SCANCODE_SEMICOLON, Key::Semicolon, ';'),
    C(SDL_SCANCODE_APOSTROPHE, Key::Apostrophe, '\''), C(SDL_SCANCODE_GRAVE, Key::Grave, '`'),
    C(SDL_SCANCODE_COMMA, Key::Comma, ','), C(SDL_SCANCODE_PERIOD, Key::Period, '.'),
    C(SDL_SCANCODE_SLASH, Key::Slash, '/'), C(SDL_SCANCODE_SPACE, Key::Space, ' '),
    C(SDL_SCANCODE_NONUSBACKSLASH, Key::NonUsBackslash, '\\'), N(SDL_SCANCODE_RETURN, Key::Enter),
    N(SDL_SCANCODE_ESCAPE, Key::Esc), N(SDL_SCANCODE_BACKSPACE, Key::Backspace),
    N(SDL_SCANCODE_TAB, Key::Tab), N(SDL_SCANCODE_F1, Key::F1), N(SDL_SCANCODE_F2, Key::F2),
    N(SDL_SCANCODE_F3, Key::F3), N(SDL_SCANCODE_F4, Key::F4), N(SDL_SCANCODE_F5, Key::F5),
    N(SDL_SCANCODE_F6, Key::F6), N(SDL_SCANCODE_F7, Key::F7), N(SDL_SCANCODE_F8, Key::F8),
    N(SDL_SCANCODE_F9, Key::F9), N(SDL_SCANCODE_F10, Key::F10), N(SDL_SCANCODE_F11, Key::F11),
    N(SDL_SCANCODE_F12, Key::F12), N(SDL_SCANCODE_INSERT, Key::Insert), N(SDL_SCANCODE_HOME, Key::Home),
    N(SDL_SCANCODE_PAGEUP, Key::PageUp), N(SDL_SCANCODE_DELETE, Key::Delete), N(SDL_SCANCODE_END, Key::End),
    N(SDL_SCANCODE_PAGEDOWN, Key::PageDown), N(SDL_SCANCODE_RIGHT, Key::Right),
    N(SDL_SCANCODE_LEFT, Key::Left), N(SDL_SCANCODE_DOWN, Key::Down), N(SDL_SCANCODE_UP, Key::Up),
    N(SDL_SCANCODE_KP_ENTER, Key::KpEnter), N(SDL_SCANCODE_PAUSE, Key::Pause),
    K(SDL_SCANCODE_KP_7, Key::Kp7), K(SDL_SCANCODE_KP_8, Key::Kp8), K(SDL_SCANCODE_KP_9, Key::Kp9),
    K(SDL_SCANCODE_KP_4, Key::Kp4), K(SDL_SCANCODE_KP_5, Key::Kp5), K(SDL_SCANCODE_KP_6, Key::Kp6),
    K(SDL_SCANCODE_KP_1, Key::Kp1), K(SDL_SCANCODE_KP_2, Key::Kp2), K(SDL_SCANCODE_KP_3, Key::Kp3),
    K(SDL_SCANCODE_KP_0, Key::Kp0), K(SDL_SCANCODE_KP_PERIOD, Key::KpPeriod),
    T(SDL_SCANCODE_KP_DIVIDE, Key::KpDivide), T(SDL_SCANCODE_KP_MULTIPLY, Key::KpMultiply),
    T(SDL_SCANCODE_KP_MINUS, Key::KpMinus), T(SDL_SCANCODE_KP_PLUS, Key::KpPlus),
    P(SDL_SCANCODE_LSHIFT, Key::LeftShift), P(SDL_SCANCODE_RSHIFT, Key::RightShift),
    P(SDL_SCANCODE_LCTRL, Key::LeftCtrl), P(SDL_SCANCODE_RCTRL, Key::RightCtrl),
    P(SDL_SCANCODE_LALT, Key::LeftAlt), P(SDL_SCANCODE_RALT, Key::RightAlt),
    P(SDL_SCANCODE_LGUI, Key::LeftGui), P(SDL_SCANCODE_RGUI, Key::RightGui),
    P(SDL_SCANCODE_APPLICATION, Key::Menu), P(SDL_SCANCODE_CAPSLOCK, Key::CapsLock),
    P(SDL_SCANCODE_NUMLOCKCLEAR, Key::NumLock), P(SDL_SCANCODE_SCROLLLOCK, Key::ScrollLock),
    P(SDL_SCANCODE_PRINTSCREEN, Key::PrintScreen),
};

const KeyInfo* find_key(SDL_Scancode scancode) {
  for (const KeyInfo& k : kKeys) {
    if (k.scancode == scancode) return &k;
  }
  return nullptr;
}

// The modifiers as a PC keyboard sees them. AltGr (SDL's Mode) is not Alt: it picks characters.
uint8_t pc_modifiers(uint16_t mod) {
  uint8_t m = 0;
  if (mod & KMOD_SHIFT) m |= kShift;
  if (mod & KMOD_CTRL) m |= kCtrl;
  if (mod & KMOD_ALT) m |= kAlt;
  return m;
}

// The scan code the BIOS gives a key's typed characters: its make code (after any E0).
uint8_t scan_of(Key key) { return make_codes(port_key(key)).back(); }

KeyChange down(PcKey key) { return {key, false}; }

// One code point from the front of text (advanced past it); nothing at the end or for a
// malformed sequence (whose first byte is skipped).
std::optional<char32_t> next_code_point(const char*& text) {
  const auto lead = static_cast<unsigned char>(*text);
  if (lead == 0) return std::nullopt;
  ++text;
  if (lead < 0x80) return lead;
  const int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0 || lead >= 0xF8) return U'\uFFFD';
  char32_t c = lead & (0x3F >> extra);
  for (int i = 0; i < extra; ++i) {
    const auto b = static_cast<unsigned char>(*text);
    if ((b & 0xC0) != 0x80) return U'\uFFFD';
    c = (c << 6) | (b & 0x3F);
    ++text;
  }
  return c;
}

}  // namespace

std::optional<Key> pc_key_at(SDL_Scancode scancode) {
  const KeyInfo* k = find_key(scancode);
  if (k == nullptr) return std::nullopt;
  return k->key;
}

std::vector<KeyChange> SdlKeyboard::translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: return key_down(event.key);
    case SDL_KEYUP: return key_up(event.key);
    case SDL_TEXTINPUT: return text(event.text.text);
    default: return {};
  }
}

std::vector<KeyChange> SdlKeyboard::key_down(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const KeyInfo* info = find_key(sc);
  if (info == nullptr) return {};
  if (std::find(held_.begin(), held_.end(), sc) == held_.end()) held_.push_back(sc);
  swallow_text_ = false;
  const uint16_t mod = key.keysym.mod;
  const uint8_t mods = pc_modifiers(mod);
  const PcKey port_only = port_key(info->key);

  Kind kind = info->kind;
  if (kind == Kind::Keypad && (mod & KMOD_NUM) != 0) kind = Kind::KeypadText;
  if (kind == Kind::Keypad && (mods & (kCtrl | kAlt)) == 0 && (mod & KMOD_SHIFT)) {
    // Shift with a keypad key and Num Lock off types the digit, as Num Lock on would.
    kind = Kind::KeypadText;
  }

  switch (kind) {
    case Kind::PortOnly:
      return {down(port_only)};
    case Kind::KeypadText:
      text_scan_ = scan_of(info->key);
      return {down(port_only)};
    case Kind::Character: {
      if ((mods & (kCtrl | kAlt)) == 0) {
        text_scan_ = scan_of(info->key);  // the keystroke comes with the text the layout makes of it
        return {down(port_only)};
      }
      // Ctrl takes the layout's letter (Ctrl-C stays Ctrl-C on any layout); Alt the key's place.
      swallow_text_ = true;
      char32_t ch = static_cast<unsigned char>(info->us);
      const SDL_Keycode sym = key.keysym.sym;
      if ((mods & kAlt) == 0 && sym >= 'a' && sym <= 'z') ch = static_cast<char32_t>(sym);
      PcKey k = port_only;
      const auto typed_as = key_of_character(ch);
      if (const auto stroke = typed_as ? bios_keystroke(*typed_as, mods) : std::nullopt) {
        k.typed = Typed::Keystroke;
        k.stroke = *stroke;
        if (stroke->ascii != 0) k.stroke.scan = scan_of(info->key);
      }
      return {down(k)};
    }
    case Kind::Keypad:
    case Kind::Named: {
      text_scan_ = 0;
      PcKey k = pc_key(sc == SDL_SCANCODE_PAUSE && (mods & kCtrl) ? Key::Break : info->key, mods);
      k.held = 0;  // the modifier keys went down by themselves
      return {down(k)};
    }
  }
  return {};
}

std::vector<KeyChange> SdlKeyboard::key_up(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const auto it = std::find(held_.begin(), held_.end(), sc);
  if (it == held_.end()) return {};  // never seen going down here (it went down elsewhere)
  held_.erase(it);
  const PcKey k = port_key(find_key(sc)->key);
  if (break_codes(k).count == 0) return {};  // Pause sends it all on the way down
  return {KeyChange{k, true}};
}

std::vector<KeyChange> SdlKeyboard::text(const char* utf8) {
  if (swallow_text_) {
    swallow_text_ = false;
    return {};
  }
  std::vector<KeyChange> changes;
  while (const auto c = next_code_point(utf8)) {
    const auto code = unicode_to_cp437(*c);
    // Text never makes a control code: a heart (CP437 3) must not arrive as Ctrl-C.
    if (!code || *code < 0x20 || *code == 0x7F) continue;
    uint8_t scan = text_scan_;
    if (scan == 0) {
      const auto typed = key_for_ascii(*code);
      scan = typed ? typed->stroke.scan : 0;
    }
    changes.push_back(down(PcKey{Key::None, 0, Typed::Keystroke, {*code, scan}}));
  }
  return changes;
}

std::vector<KeyChange> SdlKeyboard::release_all() {
  std::vector<KeyChange> changes;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    const PcKey k = port_key(find_key(*it)->key);
    if (break_codes(k).count != 0) changes.push_back(KeyChange{k, true});
  }
  held_.clear();
  swallow_text_ = false;
  text_scan_ = 0;
  return changes;
}

}  // namespace pc::window
