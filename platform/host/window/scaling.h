// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/scaling.h: where the picture goes in the window, and how it is enlarged.
//
// The picture fills the largest 4:3 rectangle that fits the window, centred, as a CRT shows
// 720x400 and 640x480 alike. Sharp-bilinear: first enlarged by whole numbers with hard pixel
// edges, then smoothly to the exact size, so cells stay crisp at any size without uneven
// columns; where the rectangle is an exact multiple of the picture no smoothing is left at all.
#pragma once

#include "platform/picture/render_output.h"

namespace pc::window {

using Rect = OutputRect;
using Placement = OutputPlacement;  // dest in the window's pixels; the whole-number step's factors

Placement place_picture(int picture_w, int picture_h, int window_w, int window_h);

// A window size for a screen of this size: 4:3, a whole multiple of 320x240 where it fits
// within 85% of the screen's height, and at least 640x480.
Rect initial_window_size(int screen_w, int screen_h);

}  // namespace pc::window
