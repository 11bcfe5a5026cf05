// platform/host/window/sdl_keys.cpp: SDL scancodes to set-1 codes, SDL text to BIOS keystrokes.
#include "platform/host/window/sdl_keys.h"

#include <algorithm>
#include <optional>

#include "platform/host/terminal/key_translate.h"

namespace pc::window {
namespace {

using terminal::NamedKey;

constexpr uint8_t kBreakBit = 0x80;
constexpr uint8_t kGrey = 0xE0;

enum class Kind : uint8_t {
  Character,   // types the text the layout gives it; with Ctrl or Alt, a combination
  Keypad,      // a digit or the point with Num Lock on, else a cursor key
  KeypadText,  // / * - + : always a character
  Named,       // a key with a keystroke of its own (Enter, F1, Up...)
  PortOnly,    // shifts, locks: port 0x60 only
};

struct KeyInfo {
  SDL_Scancode scancode;
  uint8_t make;
  bool grey;        // E0-prefixed
  Kind kind;
  char us;          // the character at this place on a US keyboard (Character keys)
  NamedKey named;   // Named keys, and Keypad keys with Num Lock off
};

constexpr KeyInfo C(SDL_Scancode s, uint8_t make, char us) { return {s, make, false, Kind::Character, us, NamedKey::None}; }
constexpr KeyInfo N(SDL_Scancode s, uint8_t make, NamedKey n, bool grey = false) { return {s, make, grey, Kind::Named, 0, n}; }
constexpr KeyInfo P(SDL_Scancode s, uint8_t make, bool grey = false) { return {s, make, grey, Kind::PortOnly, 0, NamedKey::None}; }
constexpr KeyInfo K(SDL_Scancode s, uint8_t make, NamedKey n) { return {s, make, false, Kind::Keypad, 0, n}; }
constexpr KeyInfo T(SDL_Scancode s, uint8_t make, bool grey = false) { return {s, make, grey, Kind::KeypadText, 0, NamedKey::None}; }

constexpr KeyInfo kKeys[] = {
    C(SDL_SCANCODE_A, 0x1E, 'a'), C(SDL_SCANCODE_B, 0x30, 'b'), C(SDL_SCANCODE_C, 0x2E, 'c'),
    C(SDL_SCANCODE_D, 0x20, 'd'), C(SDL_SCANCODE_E, 0x12, 'e'), C(SDL_SCANCODE_F, 0x21, 'f'),
    C(SDL_SCANCODE_G, 0x22, 'g'), C(SDL_SCANCODE_H, 0x23, 'h'), C(SDL_SCANCODE_I, 0x17, 'i'),
    C(SDL_SCANCODE_J, 0x24, 'j'), C(SDL_SCANCODE_K, 0x25, 'k'), C(SDL_SCANCODE_L, 0x26, 'l'),
    C(SDL_SCANCODE_M, 0x32, 'm'), C(SDL_SCANCODE_N, 0x31, 'n'), C(SDL_SCANCODE_O, 0x18, 'o'),
    C(SDL_SCANCODE_P, 0x19, 'p'), C(SDL_SCANCODE_Q, 0x10, 'q'), C(SDL_SCANCODE_R, 0x13, 'r'),
    C(SDL_SCANCODE_S, 0x1F, 's'), C(SDL_SCANCODE_T, 0x14, 't'), C(SDL_SCANCODE_U, 0x16, 'u'),
    C(SDL_SCANCODE_V, 0x2F, 'v'), C(SDL_SCANCODE_W, 0x11, 'w'), C(SDL_SCANCODE_X, 0x2D, 'x'),
    C(SDL_SCANCODE_Y, 0x15, 'y'), C(SDL_SCANCODE_Z, 0x2C, 'z'),
    C(SDL_SCANCODE_1, 0x02, '1'), C(SDL_SCANCODE_2, 0x03, '2'), C(SDL_SCANCODE_3, 0x04, '3'),
    C(SDL_SCANCODE_4, 0x05, '4'), C(SDL_SCANCODE_5, 0x06, '5'), C(SDL_SCANCODE_6, 0x07, '6'),
    C(SDL_SCANCODE_7, 0x08, '7'), C(SDL_SCANCODE_8, 0x09, '8'), C(SDL_SCANCODE_9, 0x0A, '9'),
    C(SDL_SCANCODE_0, 0x0B, '0'),
    C(SDL_SCANCODE_MINUS, 0x0C, '-'), C(SDL_SCANCODE_EQUALS, 0x0D, '='),
    C(SDL_SCANCODE_LEFTBRACKET, 0x1A, '['), C(SDL_SCANCODE_RIGHTBRACKET, 0x1B, ']'),
    C(SDL_SCANCODE_BACKSLASH, 0x2B, '\\'), C(SDL_SCANCODE_NONUSHASH, 0x2B, '\\'),
    C(SDL_SCANCODE_SEMICOLON, 0x27, ';'), C(SDL_SCANCODE_APOSTROPHE, 0x28, '\''),
    C(SDL_SCANCODE_GRAVE, 0x29, '`'), C(SDL_SCANCODE_COMMA, 0x33, ','),
    C(SDL_SCANCODE_PERIOD, 0x34, '.'), C(SDL_SCANCODE_SLASH, 0x35, '/'),
    C(SDL_SCANCODE_SPACE, 0x39, ' '), C(SDL_SCANCODE_NONUSBACKSLASH, 0x56, '\\'),
    N(SDL_SCANCODE_RETURN, 0x1C, NamedKey::Enter), N(SDL_SCANCODE_ESCAPE, 0x01, NamedKey::Escape),
    N(SDL_SCANCODE_BACKSPACE, 0x0E, NamedKey::Backspace), N(SDL_SCANCODE_TAB, 0x0F, NamedKey::Tab),
    N(SDL_SCANCODE_F1, 0x3B, NamedKey::F1), N(SDL_SCANCODE_F2, 0x3C, NamedKey::F2),
    N(SDL_SCANCODE_F3, 0x3D, NamedKey::F3), N(SDL_SCANCODE_F4, 0x3E, NamedKey::F4),
    N(SDL_SCANCODE_F5, 0x3F, NamedKey::F5), N(SDL_SCANCODE_F6, 0x40, NamedKey::F6),
    N(SDL_SCANCODE_F7, 0x41, NamedKey::F7), N(SDL_SCANCODE_F8, 0x42, NamedKey::F8),
    N(SDL_SCANCODE_F9, 0x43, NamedKey::F9), N(SDL_SCANCODE_F10, 0x44, NamedKey::F10),
    N(SDL_SCANCODE_F11, 0x57, NamedKey::F11), N(SDL_SCANCODE_F12, 0x58, NamedKey::F12),
    N(SDL_SCANCODE_INSERT, 0x52, NamedKey::Insert, true), N(SDL_SCANCODE_HOME, 0x47, NamedKey::Home, true),
    N(SDL_SCANCODE_PAGEUP, 0x49, NamedKey::PageUp, true), N(SDL_SCANCODE_DELETE, 0x53, NamedKey::Delete, true),
    N(SDL_SCANCODE_END, 0x4F, NamedKey::End, true), N(SDL_SCANCODE_PAGEDOWN, 0x51, NamedKey::PageDown, true),
    N(SDL_SCANCODE_RIGHT, 0x4D, NamedKey::Right, true), N(SDL_SCANCODE_LEFT, 0x4B, NamedKey::Left, true),
    N(SDL_SCANCODE_DOWN, 0x50, NamedKey::Down, true), N(SDL_SCANCODE_UP, 0x48, NamedKey::Up, true),
    N(SDL_SCANCODE_KP_ENTER, 0x1C, NamedKey::Enter, true), N(SDL_SCANCODE_PAUSE, 0x45, NamedKey::Pause),
    K(SDL_SCANCODE_KP_7, 0x47, NamedKey::Home), K(SDL_SCANCODE_KP_8, 0x48, NamedKey::Up),
    K(SDL_SCANCODE_KP_9, 0x49, NamedKey::PageUp), K(SDL_SCANCODE_KP_4, 0x4B, NamedKey::Left),
    K(SDL_SCANCODE_KP_5, 0x4C, NamedKey::Center), K(SDL_SCANCODE_KP_6, 0x4D, NamedKey::Right),
    K(SDL_SCANCODE_KP_1, 0x4F, NamedKey::End), K(SDL_SCANCODE_KP_2, 0x50, NamedKey::Down),
    K(SDL_SCANCODE_KP_3, 0x51, NamedKey::PageDown), K(SDL_SCANCODE_KP_0, 0x52, NamedKey::Insert),
    K(SDL_SCANCODE_KP_PERIOD, 0x53, NamedKey::Delete),
    T(SDL_SCANCODE_KP_DIVIDE, 0x35, true), T(SDL_SCANCODE_KP_MULTIPLY, 0x37),
    T(SDL_SCANCODE_KP_MINUS, 0x4A), T(SDL_SCANCODE_KP_PLUS, 0x4E),
    P(SDL_SCANCODE_LSHIFT, 0x2A), P(SDL_SCANCODE_RSHIFT, 0x36), P(SDL_SCANCODE_LCTRL, 0x1D),
    P(SDL_SCANCODE_RCTRL, 0x1D, true), P(SDL_SCANCODE_LALT, 0x38), P(SDL_SCANCODE_RALT, 0x38, true),
    P(SDL_SCANCODE_LGUI, 0x5B, true), P(SDL_SCANCODE_RGUI, 0x5C, true),
    P(SDL_SCANCODE_APPLICATION, 0x5D, true), P(SDL_SCANCODE_CAPSLOCK, 0x3A),
    P(SDL_SCANCODE_NUMLOCKCLEAR, 0x45), P(SDL_SCANCODE_SCROLLLOCK, 0x46),
    P(SDL_SCANCODE_PRINTSCREEN, 0x37, true),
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
  if (mod & KMOD_SHIFT) m |= terminal::kModShift;
  if (mod & KMOD_CTRL) m |= terminal::kModCtrl;
  if (mod & KMOD_ALT) m |= terminal::kModAlt;
  return m;
}

KeyEffect keystroke(std::vector<uint8_t> port, const std::optional<PcKey>& key) {
  KeyEffect e{std::move(port), KeyDelivery::PortOnly, 0, 0};
  if (key && key->delivery != KeyDelivery::PortOnly) {
    e.delivery = key->delivery;
    e.ascii = key->ascii;
    e.scan = key->scan;
  }
  return e;
}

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

std::vector<uint8_t> make_codes(SDL_Scancode scancode) {
  if (scancode == SDL_SCANCODE_PAUSE) return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return {kGrey, 0x2A, kGrey, 0x37};
  const KeyInfo* k = find_key(scancode);
  if (k == nullptr) return {};
  if (k->grey) return {kGrey, k->make};
  return {k->make};
}

std::vector<uint8_t> break_codes(SDL_Scancode scancode) {
  if (scancode == SDL_SCANCODE_PAUSE) return {};  // the Pause key sends it all on the way down
  if (scancode == SDL_SCANCODE_PRINTSCREEN) return {kGrey, 0xB7, kGrey, 0xAA};
  const KeyInfo* k = find_key(scancode);
  if (k == nullptr) return {};
  const auto code = static_cast<uint8_t>(k->make | kBreakBit);
  if (k->grey) return {kGrey, code};
  return {code};
}

std::vector<KeyEffect> SdlKeyboard::translate(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN: return key_down(event.key);
    case SDL_KEYUP: return key_up(event.key);
    case SDL_TEXTINPUT: return text(event.text.text);
    default: return {};
  }
}

std::vector<KeyEffect> SdlKeyboard::key_down(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const KeyInfo* info = find_key(sc);
  if (info == nullptr) return {};
  if (std::find(held_.begin(), held_.end(), sc) == held_.end()) held_.push_back(sc);
  swallow_text_ = false;
  const uint16_t mod = key.keysym.mod;
  const uint8_t mods = pc_modifiers(mod);
  std::vector<uint8_t> port = make_codes(sc);

  Kind kind = info->kind;
  if (kind == Kind::Keypad && (mod & KMOD_NUM) != 0) kind = Kind::KeypadText;
  if (kind == Kind::Keypad && (mods & (terminal::kModCtrl | terminal::kModAlt)) == 0 && (mod & KMOD_SHIFT)) {
    // Shift with a keypad key and Num Lock off types the digit, as Num Lock on would.
    kind = Kind::KeypadText;
  }

  switch (kind) {
    case Kind::PortOnly:
      return {KeyEffect{std::move(port), KeyDelivery::PortOnly, 0, 0}};
    case Kind::KeypadText:
      text_scan_ = info->make;
      return {KeyEffect{std::move(port), KeyDelivery::PortOnly, 0, 0}};
    case Kind::Character: {
      if ((mods & (terminal::kModCtrl | terminal::kModAlt)) == 0) {
        text_scan_ = info->make;  // the keystroke comes with the text the layout makes of it
        return {KeyEffect{std::move(port), KeyDelivery::PortOnly, 0, 0}};
      }
      // Ctrl takes the layout's letter (Ctrl-C stays Ctrl-C on any layout); Alt the key's place.
      swallow_text_ = true;
      char32_t ch = static_cast<unsigned char>(info->us);
      const SDL_Keycode sym = key.keysym.sym;
      if ((mods & terminal::kModAlt) == 0 && sym >= 'a' && sym <= 'z') ch = static_cast<char32_t>(sym);
      terminal::TermKey term;
      term.ch = ch;
      term.mods = mods;
      KeyEffect e = keystroke(std::move(port), terminal::pc_key(term));
      if (e.delivery == KeyDelivery::Keystroke && e.ascii != 0) e.scan = info->make;
      return {e};
    }
    case Kind::Keypad:
    case Kind::Named: {
      text_scan_ = 0;
      if (sc == SDL_SCANCODE_PAUSE && (mods & terminal::kModCtrl)) port = {kGrey, 0x46, kGrey, 0xC6};
      terminal::TermKey term;
      term.named = info->named;
      term.mods = mods;
      return {keystroke(std::move(port), terminal::pc_key(term))};
    }
  }
  return {};
}

std::vector<KeyEffect> SdlKeyboard::key_up(const SDL_KeyboardEvent& key) {
  const SDL_Scancode sc = key.keysym.scancode;
  const auto it = std::find(held_.begin(), held_.end(), sc);
  if (it == held_.end()) return {};  // never seen going down here (it went down elsewhere)
  held_.erase(it);
  std::vector<uint8_t> codes = break_codes(sc);
  if (codes.empty()) return {};
  return {KeyEffect{std::move(codes), KeyDelivery::PortOnly, 0, 0}};
}

std::vector<KeyEffect> SdlKeyboard::text(const char* utf8) {
  if (swallow_text_) {
    swallow_text_ = false;
    return {};
  }
  std::vector<KeyEffect> effects;
  while (const auto c = next_code_point(utf8)) {
    const auto code = unicode_to_cp437(*c);
    // Text never makes a control code: a heart (CP437 3) must not arrive as Ctrl-C.
    if (!code || *code < 0x20 || *code == 0x7F) continue;
    uint8_t scan = text_scan_;
    if (scan == 0) {
      const auto typed = key_for_ascii(*code);
      scan = typed ? typed->scan : 0;
    }
    effects.push_back(KeyEffect{{}, KeyDelivery::Keystroke, *code, scan});
  }
  return effects;
}

std::vector<KeyEffect> SdlKeyboard::release_all() {
  std::vector<KeyEffect> effects;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    std::vector<uint8_t> codes = break_codes(*it);
    if (!codes.empty()) effects.push_back(KeyEffect{std::move(codes), KeyDelivery::PortOnly, 0, 0});
  }
  held_.clear();
  swallow_text_ = false;
  text_scan_ = 0;
  return effects;
}

}  // namespace pc::window
