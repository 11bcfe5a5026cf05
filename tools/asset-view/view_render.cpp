// SPDX-License-Identifier: GPL-2.0-or-later
// view_render.cpp: feeding cells, font and DAC to the pixel renderer, one screenful at a time.
#include "tools/asset-view/view_render.h"

#include <algorithm>
#include <cstring>

namespace asset_view {

// Draws a View by running the text-mode renderer over bands of at most one screenful and stacking
// the results, then enlarges the image by repeating pixels. Mode, font, DAC and mask are set once
// and shared by all bands; only the cells and the row count change from one band to the next.
pc::RgbImage render_view(const View& view, int scale) {
  const bool mode3 = view.mode != 0x26;
  const int glyph_height = mode3 ? 16 : 8;
  const int screenful = mode3 ? 25 : 60;
  pc::VideoState video;
  video.mode = mode3 ? 3 : 0x26;
  video.glyph_height = glyph_height;
  video.user_font = true;
  video.cursor_visible = false;
  video.pixel_mask = view.pixel_mask;
  video.dac = view.dac;
  // Glyphs are packed in view.font but sit 32 bytes apart in video.font: in an 8-row set, glyph 65
  // moves from offset 520 to 2080.
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < glyph_height; ++r)
      video.font[size_t(g * 32 + r)] = view.font[size_t(g * glyph_height + r)];

  pc::RgbImage whole;
  for (int top = 0; top < view.screen.rows; top += screenful) {
    // A 60-row picture in mode 3 is drawn as bands of 25, 25 and 10 rows.
    const int rows = std::min(screenful, view.screen.rows - top);
    video.rows = rows;
    // Without this, a short last band would leave cells of the band before it behind its own.
    video.cells.fill(0);
    std::memcpy(video.cells.data(), &view.screen.cells[size_t(top) * assets::kRowBytes],
                size_t(rows) * assets::kRowBytes);
    const pc::RgbImage part = pc::render_video(video);
    whole.width = part.width;
    whole.height += part.height;
    // Appending stacks the bands because they share one width and pixels are stored row by row.
    whole.pixels.insert(whole.pixels.end(), part.pixels.begin(), part.pixels.end());
  }
  if (scale <= 1) return whole;
  pc::RgbImage big;
  big.width = whole.width * scale;
  big.height = whole.height * scale;
  big.pixels.resize(size_t(big.width) * size_t(big.height) * 3);
  // At scale 3, output columns 3 to 5 all copy source column 1.
  for (int y = 0; y < big.height; ++y)
    for (int x = 0; x < big.width; ++x)
      std::memcpy(&big.pixels[(size_t(y) * size_t(big.width) + size_t(x)) * 3],
                  whole.at(x / scale, y / scale), 3);
  return big;
}

}  // namespace asset_view
