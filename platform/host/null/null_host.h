// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/null/null_host.h: the null host: real time, no screen, keys from standard input.
#pragma once

#include <memory>

#include "platform/machine/host.h"

namespace pc {

// Runs the machine in real time with nothing shown. Standard input is read as plain bytes:
// printable ASCII as its key, CR or LF (a CR LF pair once) as Enter, 0x7F and 0x08 as Backspace,
// Tab, Esc and the other control bytes as their Ctrl keys, 3 as Ctrl-C; bytes of 0x80 and above
// are skipped. Each key goes down when it is read and comes up kKeyHold_us (50 ms) later on
// port 0x60.
//
// End of input: once standard input has ended and the program has taken every key it was
// given, the host presses Ctrl-Break (the break keystroke, and Ctrl down on port 0x60), the only
// way left to end the program; a program that still waits for a key after that ends with status
// kBreakStatus (130), as after a break. So a program reading keys from a file or a pipe finishes
// with what it got, and one on /dev/null ends instead of hanging.
std::unique_ptr<Host> open_null_host(int input_fd = 0);

}  // namespace pc
