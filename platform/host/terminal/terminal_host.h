// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminal_host.h: the terminal host: the program in real time on the
// controlling terminal, keys from it.
#pragma once

#include <memory>

#include "platform/machine/host.h"

namespace pc {

// Nothing when the process has no controlling terminal (/dev/tty does not open).
std::unique_ptr<Host> open_terminal_host();

}  // namespace pc
