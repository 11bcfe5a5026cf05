// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/colours.h: the 16 text colours as the adapter shows them, and their
// nearest 256-colour index.
#pragma once

#include <array>
#include <cstdint>

namespace pc {
struct VideoState;
}

namespace pc::terminal {

struct Rgb8 {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb8&) const = default;
};

// Text colour c through the attribute controller's default palette registers (0-5, 20, 7,
// 56-63), the pixel mask and the DAC, widened from 6 to 8 bits.
std::array<Rgb8, 16> text_colours(const VideoState& video);

// The nearest entry of the 6x6x6 cube or the grey ramp (16-255; 0-15 are the user's palette).
uint8_t nearest_256(Rgb8 c);

// The terminal's palette index showing DOS colour c: the ANSI colour of the same name (DOS
// orders blue, green, cyan, red; ANSI red, green, yellow, blue), so that the screen still reads
// right in the terminal's own colours once its palette is put back.
constexpr uint8_t ansi_index(int dos_colour) {
  constexpr uint8_t kMap[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return static_cast<uint8_t>(kMap[dos_colour & 7] | (dos_colour & 8));
}

}  // namespace pc::terminal
