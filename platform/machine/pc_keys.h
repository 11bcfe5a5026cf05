// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/pc_keys.h: the PC keyboard's keys, each with its set-1 codes and BIOS
// keystrokes.
//
// Every host turns its own input (terminal bytes, window events, standard input, a key script)
// into a PcKey at its own edge and hands it to Machine::press_key and Machine::release_key, the
// only code that writes port 0x60 and the BIOS queue.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace pc {

// The keys of the US enhanced keyboard, by their place (grey keys after the main block).
enum class Key : uint8_t {
  None,  // no key of its own: a keystroke that arrives without port codes
  Esc,
  D1,
  D2,
  D3,
  D4,
  D5,
  D6,
  D7,
  D8,
  D9,
  D0,
  Minus,
  Equals,
  Backspace,
  Tab,
  Q,
  W,
  E,
  R,
  T,
  Y,
  U,
  I,
  O,
  P,
  LeftBracket,
  RightBracket,
  Enter,
  LeftCtrl,
  A,
  S,
  D,
  F,
  G,
  H,
  J,
  K,
  L,
  Semicolon,
  Apostrophe,
  Grave,
  LeftShift,
  Backslash,
  Z,
  X,
  C,
  V,
  B,
  N,
  M,
  Comma,
  Period,
  Slash,
  RightShift,
  KpMultiply,
  LeftAlt,
  Space,
  CapsLock,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  NumLock,
  ScrollLock,
  Kp7,
  Kp8,
  Kp9,
  KpMinus,
  Kp4,
  Kp5,
  Kp6,
  KpPlus,
  Kp1,
  Kp2,
  Kp3,
  Kp0,
  KpPeriod,
  NonUsBackslash,
  F11,
  F12,
  KpEnter,
  RightCtrl,
  KpDivide,
  PrintScreen,
  RightAlt,
  Home,
  Up,
  PageUp,
  Left,
  Right,
  End,
  Down,
  PageDown,
  Insert,
  Delete,
  LeftGui,
  RightGui,
  Menu,
  Pause,
  Break,  // Ctrl with Pause: the break key
};

// The modifier keys held with a key, as bits.
enum Modifier : uint8_t { kShift = 1, kCtrl = 2, kAlt = 4 };

// One entry of the BIOS keyboard queue.
struct Keystroke {
  uint8_t ascii = 0;  // 0 for extended keys
  uint8_t scan = 0;
  bool operator==(const Keystroke&) const = default;
};

// What a key puts into the BIOS queue when it goes down.
enum class Typed : uint8_t {
  Nothing,    // a shift or lock key, or a key whose keystroke comes separately: port 0x60 only
  Keystroke,  // PcKey::stroke
  Break,      // the break key: the queue emptied, the break keystroke left in it
};

// One key as a host presses it.
struct PcKey {
  Key key = Key::None;
  // Modifier keys that go down before the key (Ctrl, Alt, Shift) and come up after it, for hosts
  // that see no modifier keys of their own.
  uint8_t held = 0;
  Typed typed = Typed::Nothing;
  Keystroke stroke;
  bool operator==(const PcKey&) const = default;
};

// A host without key releases of its own lets each key up this long after it went down.
constexpr uint64_t kKeyHold_us = 50'000;

// The keystroke the BIOS makes of key with the modifiers mods held (Alt before Ctrl before
// Shift); nothing for a key that types nothing so (Ctrl-1, a shift key, a key typed as text).
std::optional<Keystroke> bios_keystroke(Key key, uint8_t mods);

// Key pressed with mods held down around it, typing its BIOS keystroke (the break, for Break).
PcKey pc_key(Key key, uint8_t mods = 0);

// Key pressed for port 0x60 only, typing nothing.
constexpr PcKey port_key(Key key) { return {key, 0, Typed::Nothing, {}}; }

// The key that types this code on a US keyboard: printable ASCII (with Shift where needed), the
// control codes as their Ctrl key (8 Bksp, 9 Tab, 13 Enter, 27 Esc, others Ctrl+letter), codes
// 128-255 as Alt+numpad gives them (scan 0). Nothing for 0.
std::optional<PcKey> key_for_ascii(uint8_t code);

// The main-block key that carries this character, shifted or not (letters in either case).
std::optional<Key> key_of_character(char32_t c);

// The set-1 codes port 0x60 sees, in order.
struct ScanCodes {
  std::array<uint8_t, 12> bytes{};
  uint8_t count = 0;
  const uint8_t* begin() const { return bytes.data(); }
  const uint8_t* end() const { return bytes.data() + count; }
  uint8_t back() const { return bytes[count - 1]; }
};
// When the key goes down: its held modifiers, then the key; and when it comes up: the key, then
// its held modifiers.
ScanCodes make_codes(const PcKey& key);
ScanCodes break_codes(const PcKey& key);

}  // namespace pc
