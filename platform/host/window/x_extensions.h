// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/x_extensions.h: the extensions the X server offers, asked on a
// connection of its own before SDL makes the window (kept apart: Xlib's macros clash with names).
#pragma once

#include <string>
#include <vector>

namespace pc::window {

// Empty when no X display opens.
std::vector<std::string> x_server_extensions();

}  // namespace pc::window
