// SPDX-License-Identifier: GPL-2.0-or-later
// platform/picture/placement.h: where the picture goes in an output, and how it is enlarged.
//
// The picture fills the largest 4:3 rectangle that fits the output, centred, as a CRT shows
// 720x400 and 640x480 alike. Sharp-bilinear: first enlarged by whole numbers with hard pixel
// edges, then smoothly to the exact size, so cells stay crisp at any size without uneven
// columns; where the rectangle is an exact multiple of the picture no smoothing is left at all.
#pragma once

#include "platform/picture/render.h"
#include "platform/picture/render_output.h"

namespace pc {

OutputPlacement place_picture(int picture_w, int picture_h, int output_w, int output_h);

// The picture as an output of output_w x output_h shows it, placed so (what a window or a
// canvas of that size holds).
RgbImage render_video_at(const VideoState& video, BlinkPhase phase, int output_w, int output_h);

}  // namespace pc
