// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/key_translate.h: a terminal key as the PC keyboard would have typed it.
#pragma once

#include <optional>

#include "platform/host/terminal/key_decoder.h"
#include "platform/machine/pc_keys.h"

namespace pc::terminal {

// The PC key, modifiers held around it, that types what the terminal reported (Ctrl-Up,
// Alt+letter, Shift-F1...). Nothing for keys a PC has no keystroke for (a character outside
// CP437, Ctrl with a key that has no control code). Release events give the same key.
std::optional<PcKey> pc_key_of(const TermKey& key);

}  // namespace pc::terminal
