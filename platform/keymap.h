// platform/keymap.h: the PC keyboard as hosts feed it: keys with their BIOS ASCII and scan codes and the
// make and break codes port 0x60 sees, CP437 <-> Unicode, and the key-script syntax of headless runs.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"  // cp437_to_unicode, unicode_to_cp437, append_utf8

namespace pc {

// How a key reaches the program besides port 0x60.
enum class KeyDelivery {
  Keystroke,  // a keystroke (ascii, scan) into the BIOS queue
  CtrlBreak,  // the break key: Machine::queue_ctrl_break
  PortOnly,   // a lone shift or alt: port 0x60 only
};

struct PcKey {
  KeyDelivery delivery = KeyDelivery::Keystroke;
  uint8_t ascii = 0;  // 0 for extended keys
  uint8_t scan = 0;   // the BIOS scan code of the keystroke (0 for Alt+numpad characters)
  std::array<uint8_t, 6> make{};   // scan-code set 1 bytes when the key goes down, in order
  uint8_t make_size = 0;
  std::array<uint8_t, 6> brk{};    // and when it comes up
  uint8_t break_size = 0;

  std::span<const uint8_t> make_codes() const { return {make.data(), make_size}; }
  std::span<const uint8_t> break_codes() const { return {brk.data(), break_size}; }
};

// The key that types this code on a US keyboard: printable ASCII (shifted where needed), the
// control codes as their Ctrl key (8 Bksp, 9 Tab, 13 Enter, 27 Esc, others Ctrl+letter), codes
// 128-255 as Alt+numpad gives them (scan 0). Nothing for 0.
std::optional<PcKey> key_for_ascii(uint8_t code);

// A named key, case-insensitive: Enter Esc Bksp Tab Space Up Down Left Right Home End PgUp PgDn
// Ins Del F1..F12 Shift Alt Ctrl-Break and Ctrl-A..Ctrl-Z.
std::optional<PcKey> key_for_name(std::string_view name);

// One key of a script and the virtual time at which it goes down.
struct ScriptKey {
  uint64_t time_ms = 0;
  PcKey key;
};

// Key-script syntax: printable characters stand for themselves; <Name> is a named key; @MS makes
// the following keys go down at virtual time MS; a backslash makes the next character literal;
// other UTF-8 characters are typed as their CP437 code; line breaks are ignored. Appends to keys;
// time_ms carries the current @ time from one call to the next (start with 0). On a fault returns
// false with error naming the position (a byte offset) and the reason; keys is then unchanged.
bool parse_key_script(std::string_view text, std::vector<ScriptKey>& keys, uint64_t& time_ms,
                      std::string* error);

}  // namespace pc
