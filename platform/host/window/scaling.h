// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/scaling.h: where the picture goes in the window (as on any output,
// platform/picture/placement.h), and the window's first size.
#pragma once

#include "platform/picture/placement.h"
#include "platform/picture/render_output.h"

namespace pc::window {

using Rect = OutputRect;
using Placement = OutputPlacement;  // dest in the window's pixels; the whole-number step's factors
using pc::place_picture;

// A window size for a screen of this size: 4:3, a whole multiple of 320x240 where it fits
// within 85% of the screen's height, and at least 640x480.
Rect initial_window_size(int screen_w, int screen_h);

}  // namespace pc::window
