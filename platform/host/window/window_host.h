// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/window_host.h: the window host: the program in real time in an SDL2
// window, with its keys and its sound.
#pragma once

#include <memory>

#include "platform/machine/host.h"

namespace pc {

// Nothing when no graphical display is there (neither DISPLAY nor WAYLAND_DISPLAY is set) or
// SDL cannot open a window on it.
std::unique_ptr<Host> open_window_host();

}  // namespace pc
