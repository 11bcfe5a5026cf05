// platform/host/terminal/key_translate.h: a terminal key as the PC keyboard would have typed it.
#pragma once

#include <optional>

#include "platform/host/terminal/key_decoder.h"
#include "platform/keymap.h"

namespace pc::terminal {

// The BIOS keystroke and port 0x60 codes of a key with its modifiers (Ctrl-Up, Alt+letter,
// Shift-F1...). Nothing for keys a PC has no keystroke for (a character outside CP437, Ctrl with
// a key that has no control code). Release events give the same key, for its break codes.
std::optional<PcKey> pc_key(const TermKey& key);

}  // namespace pc::terminal
