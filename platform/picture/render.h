// SPDX-License-Identifier: GPL-2.0-or-later
// platform/picture/render.h: the adapter's picture: text cells, font, DAC and pixel mask drawn as
// RGB pixels.
//
// One renderer for every host that shows pixels (the window, PNG shots, recordings). Mode 3 gives
// 720x400 (9-dot cells, 16 scan lines), mode 0x26 gives 640x480 (8-dot cells, 8 scan lines).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/machine/machine.h"

namespace pc {

// Pixels row-major, three bytes (red, green, blue) each, no padding between rows.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;

  const uint8_t* at(int x, int y) const {
    return &pixels[(static_cast<size_t>(y) * width + x) * 3];
  }
};

// The two phases of the adapter's blink counter, as a host's clock gives them.
struct BlinkPhase {
  bool characters_on = true;  // cells with attribute bit 7 show their glyph
  bool cursor_on = true;      // the cursor's scan lines are drawn
  bool operator==(const BlinkPhase&) const = default;
};

// Text colour n (0-15) shows this DAC entry through the attribute controller's default palette.
constexpr std::array<uint8_t, 16> kTextColourDacEntry = {0,  1,  2,  3,  4,  5,  20, 7,
                                                         56, 57, 58, 59, 60, 61, 62, 63};

// A 6-bit DAC intensity as 8 bits, full scale to full scale (63 -> 255).
constexpr uint8_t widen_dac(uint8_t v) {
  v &= 0x3F;
  return static_cast<uint8_t>((v << 2) | (v >> 4));
}

// The picture's size in the given mode.
int picture_width(const VideoState& video);
int picture_height(const VideoState& video);

// Draws the whole picture into out, resizing it when needed (no allocation when the size holds).
void render_video(const VideoState& video, BlinkPhase phase, RgbImage& out);
RgbImage render_video(const VideoState& video, BlinkPhase phase = {});

}  // namespace pc
