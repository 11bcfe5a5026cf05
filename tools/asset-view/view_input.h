// SPDX-License-Identifier: GPL-2.0-or-later
// view_input.h: what asset-view draws: cells, the character set and the adapter mode.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "tools/assetlib/file_io.h"
#include "tools/assetlib/screen.h"

namespace asset_view {

struct View {
  assets::Screen screen;
  uint8_t mode = 3;    // 3: 9x16 cells, 0x26: 8x8 cells
  assets::Bytes font;  // 256 glyphs of 16 (mode 3) or 8 rows
  std::array<std::array<uint8_t, 3>, 256> dac{};
  uint8_t pixel_mask = 0xFF;
};

// The standard set of the mode, or a glyph sheet / 8x16 PSF font file for mode 3.
assets::Bytes font_for(uint8_t mode, const std::string& font_file);

// The tallest picture drawn (a PNG of 720 x 16,000 pixels).
constexpr int kMaxRows = 1000;

// A picture (.ans, .bin): rows from the option, else the SAUCE record, else what the file
// draws (at least 25); refused when taller than kMaxRows.
View picture_view(const std::string& path, int rows, uint8_t mode, const std::string& font_file);

// A character set (glyph sheet or PSF): all 256 glyphs in a 16 x 16 grid, white on black.
View font_sheet_view(const std::string& path);

}  // namespace asset_view
