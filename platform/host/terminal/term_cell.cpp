// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/term_cell.cpp: cells and colours in each strategy's terms.
#include "platform/host/terminal/term_cell.h"

namespace pc::terminal {
// In the two palette modes the values are terminal indices and do not depend on colours, so a
// palette change leaves cells equal; in the other modes a changed colour changes the value.
std::array<uint32_t, 16> colour_values(ColourMode mode, const std::array<Rgb8, 16>& colours) {
  std::array<uint32_t, 16> values{};
  for (int c = 0; c < 16; ++c) {
    const Rgb8 v = colours[c];
    switch (mode) {
      case ColourMode::Palette:
      case ColourMode::LinuxPalette: values[c] = ansi_index(c); break;
      case ColourMode::Direct: values[c] = uint32_t{v.r} << 16 | uint32_t{v.g} << 8 | v.b; break;
      case ColourMode::Indexed256: values[c] = nearest_256(v); break;
    }
  }
  return values;
}

// Appends bare parameters, without CSI or the final 'm', so a caller can join a foreground and a
// background with ';'.
void append_sgr_colour(std::string& out, ColourMode mode, char layer, uint32_t v) {
  switch (mode) {
    case ColourMode::Palette:
      // Bright colours lie 60 above the normal ones: v = 12 gives 94 as foreground and 104 as
      // background.
      out += std::to_string((layer == '4' ? 40 : 30) + (v < 8 ? v : 60 + v - 8));
      break;
    case ColourMode::LinuxPalette:
      if (layer == '4') {
        out += std::to_string(40 + (v & 7));
      } else {
        // Brightness comes from bold here, so a dark colour must switch it off with 22: 12 gives
        // "1;34", 4 gives "22;34".
        out += v < 8 ? "22;3" : "1;3";
        out += std::to_string(v & 7);
      }
      break;
    case ColourMode::Direct:
      out += layer;
      out += "8;2;";
      out += std::to_string(v >> 16);
      out += ';';
      out += std::to_string((v >> 8) & 0xFF);
      out += ';';
      out += std::to_string(v & 0xFF);
      break;
    case ColourMode::Indexed256:
      out += layer;
      out += "8;5;";
      out += std::to_string(v);
      break;
  }
}

}  // namespace pc::terminal
