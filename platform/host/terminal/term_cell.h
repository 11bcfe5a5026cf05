// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/term_cell.h: a screen cell as a terminal shows it, in a colour
// strategy's terms, and the SGR parameters that give a cell its colours.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/host/terminal/capabilities.h"
#include "platform/host/terminal/colours.h"

namespace pc::terminal {

// The CP437 code (0 and 255 as 32) and the colours in the strategy's terms (a palette index,
// 0xRRGGBB or a 256-colour index).
struct TermCell {
  static constexpr uint16_t kUnknown = 0xFFFF;
  static constexpr uint32_t kNoColour = 0xFFFFFFFF;
  uint16_t glyph = kUnknown;
  uint32_t fg = kNoColour;
  uint32_t bg = kNoColour;
};

constexpr uint16_t kBlankGlyph = 0x20;
constexpr uint16_t kFullBlockGlyph = 0xDB;

// The 16 text colours in mode's terms.
std::array<uint32_t, 16> colour_values(ColourMode mode, const std::array<Rgb8, 16>& colours);

// The cell that shows character ch in attribute attr. Where a full block's colour can be a
// background, the block goes as a blank on that background: some fonts' block glyphs fall short
// of the cell and leave a line of background between rows. Likewise a half block whose two
// colours agree. Inline: it runs for every cell of every frame.
inline TermCell term_cell(uint8_t ch, uint8_t attr, const std::array<uint32_t, 16>& values,
                          ColourMode mode) {
  const int fg = attr & 15, bg = (attr >> 4) & 7;
  // The Linux console has no bright backgrounds.
  const int background_colours = mode == ColourMode::LinuxPalette ? 8 : 16;
  TermCell t{static_cast<uint16_t>((ch == 0 || ch == 0xFF) ? kBlankGlyph : ch), values[fg],
             values[bg]};
  const bool half_block = ch >= 0xDC && ch <= 0xDF;  // lower, left, right, upper
  if (ch == kFullBlockGlyph && fg < background_colours) {
    t = {kBlankGlyph, values[fg], values[fg]};
  } else if (half_block && t.fg == t.bg) {
    t.glyph = kBlankGlyph;
  }
  return t;
}

// Whether the terminal cell already looks like the wanted one: a blank shows no foreground, a
// full block no background.
inline bool looks_same(const TermCell& shown, const TermCell& want) {
  if (shown.glyph != want.glyph) return false;
  if (want.glyph == kBlankGlyph) return shown.bg == want.bg;
  if (want.glyph == kFullBlockGlyph) return shown.fg == want.fg;
  return shown.fg == want.fg && shown.bg == want.bg;
}

// One SGR colour parameter: layer '3' for the foreground, '4' for the background.
void append_sgr_colour(std::string& out, ColourMode mode, char layer, uint32_t value);

}  // namespace pc::terminal
