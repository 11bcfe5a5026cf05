// platform/host/web/dom_keys.cpp: KeyboardEvent.code to PC keys, KeyboardEvent.key to BIOS keystrokes.
#include "platform/host/web/dom_keys.h"

#include <algorithm>
#include <optional>

#include "platform/cp437.h"

namespace pc::web {
namespace {

enum class Kind : uint8_t {
  Character,   // types the text the layout gives it; with Ctrl or Alt, a combination
  Keypad,      // a digit or the point with Num Lock on, else a cursor key
  KeypadText,  // / * - + : always a character
  Named,       // a key with a keystroke of its own (Enter, F1, Up...)
  PortOnly,    // shifts, locks: port 0x60 only
};

struct KeyInfo {
  std::string_view code;
  Key key;
  Kind kind;
  char us;  // the character at this place on a US keyboard (Character keys)
};

constexpr KeyInfo C(std::string_view c, Key k, char us) { return {c, k, Kind::Character, us}; }
constexpr KeyInfo N(std::string_view c, Key k) { return {c, k, Kind::Named, 0}; }
constexpr KeyInfo P(std::string_view c, Key k) { return {c, k, Kind::PortOnly, 0}; }
constexpr KeyInfo K(std::string_view c, Key k) { return {c, k, Kind::Keypad, 0}; }
constexpr KeyInfo T(std::string_view c, Key k) { return {c, k, Kind::KeypadText, 0}; }

constexpr KeyInfo kKeys[] = {
    C("KeyA", Key::A, 'a'), C("KeyB", Key::B, 'b'), C("KeyC", Key::C, 'c'), C("KeyD", Key::D, 'd'),
    C("KeyE", Key::E, 'e'), C("KeyF", Key::F, 'f'), C("KeyG", Key::G, 'g'), C("KeyH", Key::H, 'h'),
    C("KeyI", Key::I, 'i'), C("KeyJ", Key::J, 'j'), C("KeyK", Key::K, 'k'), C("KeyL", Key::L, 'l'),
    C("KeyM", Key::M, 'm'), C("KeyN", Key::N, 'n'), C("KeyO", Key::O, 'o'), C("KeyP", Key::P, 'p'),
    C("KeyQ", Key::Q, 'q'), C("KeyR", Key::R, 'r'), C("KeyS", Key::S, 's'), C("KeyT", Key::T, 't'),
    C("KeyU", Key::U, 'u'), C("KeyV", Key::V, 'v'), C("KeyW", Key::W, 'w'), C("KeyX", Key::X, 'x'),
    C("KeyY", Key::Y, 'y'), C("KeyZ", Key::Z, 'z'),
    C("Digit1", Key::D1, '1'), C("Digit2", Key::D2, '2'), C("Digit3", Key::D3, '3'),
    C("Digit4", Key::D4, '4'), C("Digit5", Key::D5, '5'), C("Digit6", Key::D6, '6'),
    C("Digit7", Key::D7, '7'), C("Digit8", Key::D8, '8'), C("Digit9", Key::D9, '9'),
    C("Digit0", Key::D0, '0'),
    C("Minus", Key::Minus, '-'), C("Equal", Key::Equals, '='), C("BracketLeft", Key::LeftBracket, '['),
    C("BracketRight", Key::RightBracket, ']'), C("Backslash", Key::Backslash, '\\'),
    C("Semicolon", Key::Semicolon, ';'), C("Quote", Key::Apostrophe, '\''), C("Backquote", Key::Grave, '`'),
    C("Comma", Key::Comma, ','), C("Period", Key::Period, '.'), C("Slash", Key::Slash, '/'),
    C("Space", Key::Space, ' '), C("IntlBackslash", Key::NonUsBackslash, '\\'),
    N("Enter", Key::Enter), N("Escape", Key::Esc), N("Backspace", Key::Backspace), N("Tab", Key::Tab),
    N("F1", Key::F1), N("F2", Key::F2), N("F3", Key::F3), N("F4", Key::F4), N("F5", Key::F5),
    N("F6", Key::F6), N("F7", Key::F7), N("F8", Key::F8), N("F9", Key::F9), N("F10", Key::F10),
    N("F11", Key::F11), N("F12", Key::F12),
    N("Insert", Key::Insert), N("Home", Key::Home), N("PageUp", Key::PageUp), N("Delete", Key::Delete),
    N("End", Key::End), N("PageDown", Key::PageDown), N("ArrowRight", Key::Right),
    N("ArrowLeft", Key::Left), N("ArrowDown", Key::Down), N("ArrowUp", Key::Up),
    N("NumpadEnter", Key::KpEnter), N("Pause", Key::Pause),
    K("Numpad7", Key::Kp7), K("Numpad8", Key::Kp8), K("Numpad9", Key::Kp9), K("Numpad4", Key::Kp4),
    K("Numpad5", Key::Kp5), K("Numpad6", Key::Kp6), K("Numpad1", Key::Kp1), K("Numpad2", Key::Kp2),
    K("Numpad3", Key::Kp3), K("Numpad0", Key::Kp0), K("NumpadDecimal", Key::KpPeriod),
    T("NumpadDivide", Key::KpDivide), T("NumpadMultiply", Key::KpMultiply),
    T("NumpadSubtract", Key::KpMinus), T("NumpadAdd", Key::KpPlus),
    P("ShiftLeft", Key::LeftShift), P("ShiftRight", Key::RightShift), P("ControlLeft", Key::LeftCtrl),
    P("ControlRight", Key::RightCtrl), P("AltLeft", Key::LeftAlt), P("AltRight", Key::RightAlt),
    P("MetaLeft", Key::LeftGui), P("MetaRight", Key::RightGui), P("ContextMenu", Key::Menu),
    P("CapsLock", Key::CapsLock), P("NumLock", Key::NumLock), P("ScrollLock", Key::ScrollLock),
    P("PrintScreen", Key::PrintScreen),
};

const KeyInfo* find_key(std::string_view code) {
  for (const KeyInfo& k : kKeys) {
    if (k.code == code) return &k;
  }
  return nullptr;
}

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

// The scan code the BIOS gives a key's typed characters: its make code (after any E0).
uint8_t scan_of(Key key) { return make_codes(port_key(key)).back(); }

// The one character KeyboardEvent.key holds for a printing key; nothing for "Dead", "Process",
// named values ("Enter") and anything longer than one code point.
std::optional<char32_t> single_character(std::string_view key) {
  size_t pos = 0;
  const auto c = decode_utf8(key, pos);
  if (!c || pos != key.size()) return std::nullopt;
  return *c;
}

// The key typing the character the layout gave it, with the key's own scan code.
PcKey typing(Key key, char32_t c) {
  PcKey k = port_key(key);
  const auto code = unicode_to_cp437(c);
  // Text never makes a control code: a heart (CP437 3) must not arrive as Ctrl-C.
  if (!code || *code < 0x20 || *code == 0x7F) return k;
  k.typed = Typed::Keystroke;
  k.stroke = {*code, scan_of(key)};
  return k;
}

KeyChange down(PcKey key) { return {key, false}; }

}  // namespace

bool DomKeyboard::known(std::string_view code) { return find_key(code) != nullptr; }

std::vector<KeyChange> DomKeyboard::key_down(std::string_view code, std::string_view key, uint8_t mods) {
  const KeyInfo* info = find_key(code);
  if (info == nullptr) return {};
  if (std::find(held_.begin(), held_.end(), code) == held_.end()) held_.emplace_back(code);
  const uint8_t pcm = pc_modifiers(mods);
  const bool combination = (pcm & (kCtrl | kAlt)) != 0;
  const std::optional<char32_t> text = single_character(key);

  Kind kind = info->kind;
  // The page reports the keypad's meaning: a digit with Num Lock on (or Shift held), else a
  // cursor key's name.
  if (kind == Kind::Keypad && text && !combination) kind = Kind::KeypadText;

  switch (kind) {
    case Kind::PortOnly:
      return {down(port_key(info->key))};
    case Kind::KeypadText:
      return {down(text ? typing(info->key, *text) : port_key(info->key))};
    case Kind::Character: {
      if (!combination) return {down(text ? typing(info->key, *text) : port_key(info->key))};  // no text: a dead key
      // Ctrl takes the layout's letter (Ctrl-C stays Ctrl-C on any layout); Alt the key's place.
      char32_t ch = static_cast<unsigned char>(info->us);
      if ((pcm & kAlt) == 0 && text) {
        const char32_t lower = (*text >= U'A' && *text <= U'Z') ? *text - U'A' + U'a' : *text;
        if (lower >= U'a' && lower <= U'z') ch = lower;
      }
      PcKey k = port_key(info->key);
      const auto typed_as = key_of_character(ch);
      if (const auto stroke = typed_as ? bios_keystroke(*typed_as, pcm) : std::nullopt) {
        k.typed = Typed::Keystroke;
        k.stroke = *stroke;
        if (stroke->ascii != 0) k.stroke.scan = scan_of(info->key);
      }
      return {down(k)};
    }
    case Kind::Keypad:
    case Kind::Named: {
      // Ctrl+Pause is the Break key (browsers report it as code "Pause", key "Cancel").
      PcKey k = pc_key(info->key == Key::Pause && (pcm & kCtrl) ? Key::Break : info->key, pcm);
      k.held = 0;  // the modifier keys went down by themselves
      return {down(k)};
    }
  }
  return {};
}

std::vector<KeyChange> DomKeyboard::key_up(std::string_view code) {
  const auto it = std::find(held_.begin(), held_.end(), code);
  if (it == held_.end()) return {};  // never seen going down here (it went down elsewhere)
  held_.erase(it);
  const PcKey k = port_key(find_key(code)->key);
  if (break_codes(k).count == 0) return {};  // Pause sends it all on the way down
  return {KeyChange{k, true}};
}

std::vector<KeyChange> DomKeyboard::release_all() {
  std::vector<KeyChange> changes;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    const PcKey k = port_key(find_key(*it)->key);
    if (break_codes(k).count != 0) changes.push_back(KeyChange{k, true});
  }
  held_.clear();
  return changes;
}

}  // namespace pc::web
