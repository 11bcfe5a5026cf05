// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/colours.cpp: DAC to RGB and the xterm 256-colour cube.
#include "platform/host/terminal/colours.h"

#include <cstdlib>

#include "platform/machine/machine.h"

namespace pc::terminal {
namespace {

// Brings the adapter's 6-bit DAC colours to 8 bits a channel, and reduces such a colour to a
// 256-colour index by weighing the best cube entry against the best grey.
constexpr uint8_t kPaletteRegisters[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

// The top two bits are repeated at the bottom so that full scale stays full: 63 gives 252 | 3 =
// 255.
uint8_t widen(uint8_t six) { return static_cast<uint8_t>((six << 2) | (six >> 4)); }

int cube_step(uint8_t v) {
  int best = 0;
  for (int i = 1; i < 6; ++i) {
    if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
  }
  return best;
}

int distance(Rgb8 a, int r, int g, int b) {
  const int dr = a.r - r, dg = a.g - g, db = a.b - b;
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

}  // namespace

std::array<Rgb8, 16> text_colours(const VideoState& video) {
  std::array<Rgb8, 16> out{};
  for (int c = 0; c < 16; ++c) {
    const auto& e = video.dac[kPaletteRegisters[c] & video.pixel_mask];
    out[c] = {widen(e[0] & 63), widen(e[1] & 63), widen(e[2] & 63)};
  }
  return out;
}

uint8_t nearest_256(Rgb8 c) {
  const int r = cube_step(c.r), g = cube_step(c.g), b = cube_step(c.b);
  const int cube = 16 + 36 * r + 6 * g + b;
  const int cube_d = distance(c, kCubeLevels[r], kCubeLevels[g], kCubeLevels[b]);
  const int average = (c.r + c.g + c.b) / 3;
  // Adding 5 rounds to the nearest step of ten: an average of 128 gives 125 / 10 = 12, level 128.
  // The clamp keeps a white of 255, which gives 25, on the last grey, 23.
  int grey = (average - 8 + 5) / 10;
  grey = grey < 0 ? 0 : (grey > 23 ? 23 : grey);
  const int level = 8 + 10 * grey;
  const int grey_d = distance(c, level, level, level);
  return static_cast<uint8_t>(grey_d < cube_d ? 232 + grey : cube);
}

}  // namespace pc::terminal
