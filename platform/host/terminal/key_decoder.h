// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/key_decoder.h: splits the bytes a terminal sends into keys and replies.
//
// Hand-written because the library decoders at hand take kitty releases for presses and our own
// query replies for keys. decode() looks at the front of the input and answers found (a key, a
// reply or bytes to skip, with their length), partial (wait for more, or flush after a timeout)
// or none (no input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace pc::terminal {

enum class KeyAction : uint8_t { Press, Repeat, Release };

// Modifier bits in the terminals' own numbering (the parameter minus one).
constexpr uint8_t kModShift = 1;
constexpr uint8_t kModAlt = 2;
constexpr uint8_t kModCtrl = 4;

enum class NamedKey : uint8_t {
  None,  // a character key: TermKey::ch
  Up,
  Down,
  Left,
  Right,
  Home,
  End,
  PageUp,
  PageDown,
  Insert,
  Delete,
  Center,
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
  F11,
  F12,
  Enter,
  Tab,
  Backspace,
  Escape,
  Shift,
  Ctrl,
  Alt,
  CapsLock,
  NumLock,
  ScrollLock,
  Pause,
};

struct TermKey {
  NamedKey named = NamedKey::None;
  char32_t ch = 0;  // the character of a character key (Unicode)
  uint8_t mods = 0;
  KeyAction action = KeyAction::Press;
  bool operator==(const TermKey&) const = default;
};

enum class TokenKind : uint8_t {
  Key,      // TermKey
  Reply,    // a terminal's answer (OSC, DCS, CSI with a private marker...): Token::bytes
  Ignored,  // bytes that mean nothing here (mouse, focus, paste marks, malformed input)
};

struct Token {
  TokenKind kind = TokenKind::Ignored;
  TermKey key;
  std::string_view bytes;  // the whole sequence, for replies
};

enum class DecodeStatus : uint8_t { Found, Partial, None };

struct Decoded {
  DecodeStatus status = DecodeStatus::None;
  size_t length = 0;  // bytes taken (Found)
  Token token;
};

// How bytes 0x80-0xFF outside escape sequences are read.
enum class InputCharset : uint8_t { Utf8, Latin1, Cp437 };

// Decodes the front of in. With flush set (the input has stood still for partial_timeout_ms), a
// partial sequence is resolved now: a lone Esc is the Esc key, Esc and one more byte is that key
// with Alt, an unfinished character is skipped.
Decoded decode(std::span<const uint8_t> in, InputCharset charset, bool flush);

// How long a partial input of this many bytes may wait for its rest: short for a lone Esc (a
// key), longer for a sequence already under way (a reply split in transit).
int partial_timeout_ms(size_t partial_length);

}  // namespace pc::terminal
