// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/headless/key_script.h: the key-script syntax of headless runs: named and typed keys
// at virtual times.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/pc_keys.h"

namespace pc {

// One key of a script and the virtual time at which it goes down.
struct ScriptKey {
  uint64_t time_ms = 0;
  PcKey key;
};

// A named key, case-insensitive: Enter Esc Bksp Tab Space Up Down Left Right Home End PgUp PgDn
// Ins Del F1..F12 Shift Alt Ctrl-Break and Ctrl-A..Ctrl-Z.
std::optional<PcKey> key_for_name(std::string_view name);

// Key-script syntax: printable characters stand for themselves; <Name> is a named key; @MS makes
// the following keys go down at virtual time MS; a backslash makes the next character literal;
// other UTF-8 characters are typed as their CP437 code; line breaks are ignored. Appends to keys;
// time_ms carries the current @ time from one call to the next (start with 0). On a fault returns
// false with error naming the position (a byte offset) and the reason; keys is then unchanged.
bool parse_key_script(std::string_view text, std::vector<ScriptKey>& keys, uint64_t& time_ms,
                      std::string* error);

}  // namespace pc
