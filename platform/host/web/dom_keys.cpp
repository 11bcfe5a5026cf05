// platform/host/web/dom_keys.cpp: KeyboardEvent.code to set-1 codes, KeyboardEvent.key to BIOS keystrokes.
#include "platform/host/web/dom_keys.h"

#include <algorithm>
#include <optional>

#include "platform/host/terminal/key_translate.h"

namespace pc::web {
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
  std::string_view code;
  uint8_t make;
  bool grey;        // E0-prefixed
  Kind kind;
  char us;          // the character at this place on a US keyboard (Character keys)
  NamedKey named;   // Named keys, and Keypad keys with Num Lock off
};

constexpr KeyInfo C(std::string_view c, uint8_t make, char us) { return {c, make, false, Kind::Character, us, NamedKey::None}; }
constexpr KeyInfo N(std::string_view c, uint8_t make, NamedKey n, bool grey = false) { return {c, make, grey, Kind::Named, 0, n}; }
constexpr KeyInfo P(std::string_view c, uint8_t make, bool grey = false) { return {c, make, grey, Kind::PortOnly, 0, NamedKey::None}; }
constexpr KeyInfo K(std::string_view c, uint8_t make, NamedKey n) { return {c, make, false, Kind::Keypad, 0, n}; }
constexpr KeyInfo T(std::string_view c, uint8_t make, bool grey = false) { return {c, make, grey, Kind::KeypadText, 0, NamedKey::None}; }

constexpr KeyInfo kKeys[] = {
    C("KeyA", 0x1E, 'a'), C("KeyB", 0x30, 'b'), C("KeyC", 0x2E, 'c'), C("KeyD", 0x20, 'd'),
    C("KeyE", 0x12, 'e'), C("KeyF", 0x21, 'f'), C("KeyG", 0x22, 'g'), C("KeyH", 0x23, 'h'),
    C("KeyI", 0x17, 'i'), C("KeyJ", 0x24, 'j'), C("KeyK", 0x25, 'k'), C("KeyL", 0x26, 'l'),
    C("KeyM", 0x32, 'm'), C("KeyN", 0x31, 'n'), C("KeyO", 0x18, 'o'), C("KeyP", 0x19, 'p'),
    C("KeyQ", 0x10, 'q'), C("KeyR", 0x13, 'r'), C("KeyS", 0x1F, 's'), C("KeyT", 0x14, 't'),
    C("KeyU", 0x16, 'u'), C("KeyV", 0x2F, 'v'), C("KeyW", 0x11, 'w'), C("KeyX", 0x2D, 'x'),
    C("KeyY", 0x15, 'y'), C("KeyZ", 0x2C, 'z'),
    C("Digit1", 0x02, '1'), C("Digit2", 0x03, '2'), C("Digit3", 0x04, '3'), C("Digit4", 0x05, '4'),
    C("Digit5", 0x06, '5'), C("Digit6", 0x07, '6'), C("Digit7", 0x08, '7'), C("Digit8", 0x09, '8'),
    C("Digit9", 0x0A, '9'), C("Digit0", 0x0B, '0'),
    C("Minus", 0x0C, '-'), C("Equal", 0x0D, '='), C("BracketLeft", 0x1A, '['),
    C("BracketRight", 0x1B, ']'), C("Backslash", 0x2B, '\\'), C("Semicolon", 0x27, ';'),
    C("Quote", 0x28, '\''), C("Backquote", 0x29, '`'), C("Comma", 0x33, ','),
    C("Period", 0x34, '.'), C("Slash", 0x35, '/'), C("Space", 0x39, ' '),
    C("IntlBackslash", 0x56, '\\'),
    N("Enter", 0x1C, NamedKey::Enter), N("Escape", 0x01, NamedKey::Escape),
    N("Backspace", 0x0E, NamedKey::Backspace), N("Tab", 0x0F, NamedKey::Tab),
    N("F1", 0x3B, NamedKey::F1), N("F2", 0x3C, NamedKey::F2), N("F3", 0x3D, NamedKey::F3),
    N("F4", 0x3E, NamedKey::F4), N("F5", 0x3F, NamedKey::F5), N("F6", 0x40, NamedKey::F6),
    N("F7", 0x41, NamedKey::F7), N("F8", 0x42, NamedKey::F8), N("F9", 0x43, NamedKey::F9),
    N("F10", 0x44, NamedKey::F10), N("F11", 0x57, NamedKey::F11), N("F12", 0x58, NamedKey::F12),
    N("Insert", 0x52, NamedKey::Insert, true), N("Home", 0x47, NamedKey::Home, true),
    N("PageUp", 0x49, NamedKey::PageUp, true), N("Delete", 0x53, NamedKey::Delete, true),
    N("End", 0x4F, NamedKey::End, true), N("PageDown", 0x51, NamedKey::PageDown, true),
    N("ArrowRight", 0x4D, NamedKey::Right, true), N("ArrowLeft", 0x4B, NamedKey::Left, true),
    N("ArrowDown", 0x50, NamedKey::Down, true), N("ArrowUp", 0x48, NamedKey::Up, true),
    N("NumpadEnter", 0x1C, NamedKey::Enter, true), N("Pause", 0x45, NamedKey::Pause),
    K("Numpad7", 0x47, NamedKey::Home), K("Numpad8", 0x48, NamedKey::Up),
    K("Numpad9", 0x49, NamedKey::PageUp), K("Numpad4", 0x4B, NamedKey::Left),
    K("Numpad5", 0x4C, NamedKey::Center), K("Numpad6", 0x4D, NamedKey::Right),
    K("Numpad1", 0x4F, NamedKey::End), K("Numpad2", 0x50, NamedKey::Down),
    K("Numpad3", 0x51, NamedKey::PageDown), K("Numpad0", 0x52, NamedKey::Insert),
    K("NumpadDecimal", 0x53, NamedKey::Delete),
    T("NumpadDivide", 0x35, true), T("NumpadMultiply", 0x37), T("NumpadSubtract", 0x4A),
    T("NumpadAdd", 0x4E),
    P("ShiftLeft", 0x2A), P("ShiftRight", 0x36), P("ControlLeft", 0x1D), P("ControlRight", 0x1D, true),
    P("AltLeft", 0x38), P("AltRight", 0x38, true), P("MetaLeft", 0x5B, true),
    P("MetaRight", 0x5C, true), P("ContextMenu", 0x5D, true), P("CapsLock", 0x3A),
    P("NumLock", 0x45), P("ScrollLock", 0x46), P("PrintScreen", 0x37, true),
};

const KeyInfo* find_key(std::string_view code) {
  for (const KeyInfo& k : kKeys) {
    if (k.code == code) return &k;
  }
  return nullptr;
}

std::vector<uint8_t> make_codes(const KeyInfo& k) {
  if (k.code == "Pause") return {0xE1, 0x1D, 0x45, 0xE1, 0x9D, 0xC5};
  if (k.code == "PrintScreen") return {kGrey, 0x2A, kGrey, 0x37};
  if (k.grey) return {kGrey, k.make};
  return {k.make};
}

std::vector<uint8_t> break_codes(const KeyInfo& k) {
  if (k.code == "Pause") return {};  // the Pause key sends it all on the way down
  if (k.code == "PrintScreen") return {kGrey, 0xB7, kGrey, 0xAA};
  const auto code = static_cast<uint8_t>(k.make | kBreakBit);
  if (k.grey) return {kGrey, code};
  return {code};
}

uint8_t pc_modifiers(uint8_t mods) {
  uint8_t m = 0;
  if (mods & kDomShift) m |= terminal::kModShift;
  // AltGr arrives as Ctrl+Alt on some systems: it chooses characters, it is not a combination.
  if ((mods & kDomAltGraph) == 0) {
    if (mods & kDomCtrl) m |= terminal::kModCtrl;
    if (mods & kDomAlt) m |= terminal::kModAlt;
  }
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

// The one character KeyboardEvent.key holds for a printing key; nothing for "Dead", "Process",
// named values ("Enter") and anything longer than one code point.
std::optional<char32_t> single_character(std::string_view key) {
  size_t pos = 0;
  const auto c = decode_utf8(key, pos);
  if (!c || pos != key.size()) return std::nullopt;
  return *c;
}

// The BIOS keystroke of a character the layout typed, with the scan code of the key pressed.
KeyEffect typed_character(std::vector<uint8_t> port, char32_t c, uint8_t scan) {
  KeyEffect e{std::move(port), KeyDelivery::PortOnly, 0, 0};
  const auto code = unicode_to_cp437(c);
  // Text never makes a control code: a heart (CP437 3) must not arrive as Ctrl-C.
  if (!code || *code < 0x20 || *code == 0x7F) return e;
  e.delivery = KeyDelivery::Keystroke;
  e.ascii = *code;
  e.scan = scan;
  return e;
}

}  // namespace

bool DomKeyboard::known(std::string_view code) { return find_key(code) != nullptr; }

std::vector<KeyEffect> DomKeyboard::key_down(std::string_view code, std::string_view key, uint8_t mods) {
  const KeyInfo* info = find_key(code);
  if (info == nullptr) return {};
  if (std::find(held_.begin(), held_.end(), code) == held_.end()) held_.emplace_back(code);
  const uint8_t pcm = pc_modifiers(mods);
  const bool combination = (pcm & (terminal::kModCtrl | terminal::kModAlt)) != 0;
  std::vector<uint8_t> port = make_codes(*info);
  const std::optional<char32_t> text = single_character(key);

  Kind kind = info->kind;
  // The page reports the keypad's meaning: a digit with Num Lock on (or Shift held), else a
  // cursor key name.
  if (kind == Kind::Keypad && text && !combination) kind = Kind::KeypadText;

  switch (kind) {
    case Kind::PortOnly:
      return {KeyEffect{std::move(port), KeyDelivery::PortOnly, 0, 0}};
    case Kind::KeypadText:
      if (!text) return {KeyEffect{std::move(port), KeyDelivery::PortOnly, 0, 0}};
      return {typed_character(std::move(port), *text, info->make)};
    case Kind::Character: {
      if (!combination) {
        if (!text) return {KeyEffect{std::move(port), KeyDelivery::PortOnly, 0, 0}};  // a dead key
        return {typed_character(std::move(port), *text, info->make)};
      }
      // Ctrl takes the layout's letter (Ctrl-C stays Ctrl-C on any layout); Alt the key's place.
      char32_t ch = static_cast<unsigned char>(info->us);
      if ((pcm & terminal::kModAlt) == 0 && text) {
        const char32_t lower = (*text >= U'A' && *text <= U'Z') ? *text - U'A' + U'a' : *text;
        if (lower >= U'a' && lower <= U'z') ch = lower;
      }
      terminal::TermKey term;
      term.ch = ch;
      term.mods = pcm;
      KeyEffect e = keystroke(std::move(port), terminal::pc_key(term));
      if (e.delivery == KeyDelivery::Keystroke && e.ascii != 0) e.scan = info->make;
      return {e};
    }
    case Kind::Keypad:
    case Kind::Named: {
      // Ctrl+Pause is the Break key: its codes are Ctrl's E0 46 E0 C6, and it breaks. Browsers
      // report it as code "Pause" (key "Cancel"), sometimes as "Cancel" under the ScrollLock place.
      if (info->code == "Pause" && (pcm & terminal::kModCtrl)) port = {kGrey, 0x46, kGrey, 0xC6};
      terminal::TermKey term;
      term.named = info->named;
      term.mods = pcm;
      return {keystroke(std::move(port), terminal::pc_key(term))};
    }
  }
  return {};
}

std::vector<KeyEffect> DomKeyboard::key_up(std::string_view code) {
  const auto it = std::find(held_.begin(), held_.end(), code);
  if (it == held_.end()) return {};  // never seen going down here (it went down elsewhere)
  held_.erase(it);
  const KeyInfo* info = find_key(code);
  std::vector<uint8_t> codes = break_codes(*info);
  if (codes.empty()) return {};
  return {KeyEffect{std::move(codes), KeyDelivery::PortOnly, 0, 0}};
}

std::vector<KeyEffect> DomKeyboard::release_all() {
  std::vector<KeyEffect> effects;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) {
    std::vector<uint8_t> codes = break_codes(*find_key(*it));
    if (!codes.empty()) effects.push_back(KeyEffect{std::move(codes), KeyDelivery::PortOnly, 0, 0});
  }
  held_.clear();
  return effects;
}

}  // namespace pc::web
