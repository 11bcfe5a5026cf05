// SPDX-License-Identifier: GPL-2.0-or-later
// view_input.cpp: loading pictures and character sets for viewing.
#include "tools/asset-view/view_input.h"

#include <algorithm>

#include "assets/standard_fonts.h"
#include "platform/machine/machine.h"
#include "tools/assetlib/ansi_reader.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/bin_screen.h"
#include "tools/assetlib/glyph_sheet.h"
#include "tools/sauce/sauce.h"

namespace asset_view {

// Builds the View that gets rendered, from either a text-mode picture or a character set. font_for
// supplies the glyph table to both loaders: a linked-in standard set chosen by mode, or a font
// file whose kind is told from its first bytes and not from its name. picture_view then settles
// the height before it keeps any cells, while font_sheet_view generates its cells itself. Both
// take the default DAC and leave the pixel mask as View sets it.
assets::Bytes font_for(uint8_t mode, const std::string& font_file) {
  if (!font_file.empty()) {
    if (mode != 3)
      throw assets::AssetError(font_file, 0, 0, "a character set of its own needs mode 3");
    const assets::Bytes data = assets::read_file(font_file);
    // The exclusions are the PSF2 signature, the first byte of PSF1 and the first byte of gzip. A
    // file under four bytes does not count as a sheet either and goes to read_screen_font.
    const bool sheet = data.size() >= 4 &&
                       std::string(data.begin(), data.begin() + 4) != "\x72\xB5\x4A\x86" &&
                       data[0] != 0x36 && data[0] != 0x1F;
    if (!sheet) return assets::read_screen_font(font_file, "").table;
    // "base standard" takes the standard set this tool is linked with, the same as the build's.
    const assets::Bytes standard(standard_font_8x16,
                                 standard_font_8x16 + sizeof standard_font_8x16);
    return assets::parse_glyph_sheet(std::string(data.begin(), data.end()), font_file, standard)
        .table;
  }
  if (mode == 3)
    return assets::Bytes(standard_font_8x16, standard_font_8x16 + sizeof standard_font_8x16);
  return assets::Bytes(standard_font_8x8, standard_font_8x8 + sizeof standard_font_8x8);
}

View picture_view(const std::string& path, int rows, uint8_t mode, const std::string& font_file) {
  View view;
  view.mode = mode;
  view.font = font_for(mode, font_file);
  view.dac = pc::default_dac();
  const assets::Bytes data = assets::read_file(path);
  const bool bin = path.ends_with(".bin") || path.ends_with(".BIN");
  if (bin) {
    // The division drops an incomplete last row: 4100 bytes at 160 a row count as 25 rows.
    const size_t file_rows = sauce::split(data).content_size / assets::kRowBytes;
    // Compared as size_t, before the cast to int below, so a huge file cannot wrap to a small row
    // count.
    if (rows == 0 && file_rows > size_t(kMaxRows))
      throw assets::AssetError(path, 0, 0,
                               "holds " + std::to_string(file_rows) + " rows; at most " +
                                   std::to_string(kMaxRows) + " are shown");
    // An empty file still gets a screen of one row.
    view.screen = assets::parse_bin(data, rows > 0 ? rows : std::max(int(file_rows), 1), path);
    return view;
  }
  // A height from the caller wins over the SAUCE record, but parse_ansi still refuses the picture
  // if its record gives more rows than that.
  if (rows > 0) {
    view.screen = assets::parse_ansi(data, rows, path).screen;
    return view;
  }
  const auto split = sauce::split(data);
  // A TInfo2 of zero means that the record gives no height, so the drawn rows decide.
  if (split.record && split.record->tinfo[1] > 0) {
    if (split.record->tinfo[1] > kMaxRows)
      throw assets::AssetError(path, 0, 0,
                               "its SAUCE record gives " + std::to_string(split.record->tinfo[1]) +
                                   " rows (TInfo2); at most " + std::to_string(kMaxRows) +
                                   " are shown");
    view.screen = assets::parse_ansi(data, split.record->tinfo[1], path).screen;
    return view;
  }
  // Without a height, read it as tall as it may be, then keep what it draws.
  auto picture = assets::parse_ansi(data, kMaxRows, path);
  const int drawn = std::max(picture.rows_drawn, 25);
  // The row count and the cells must shrink together, since the renderer walks the cells by row
  // count. Rows are stored top to bottom, so resizing cuts off only the undrawn ones at the end.
  picture.screen.rows = drawn;
  picture.screen.cells.resize(size_t(drawn) * assets::kRowBytes);
  view.screen = picture.screen;
  return view;
}

View font_sheet_view(const std::string& path) {
  View view;
  view.font = font_for(3, path);
  view.dac = pc::default_dac();
  view.screen = assets::Screen(33);
  for (int g = 0; g < 256; ++g) {
    // Glyph 65 goes to row 9, column 12. The last glyph row is 31, which leaves a blank row above,
    // below and between the glyph rows of the 33-row screen.
    const int row = 1 + (g / 16) * 2, column = 8 + (g % 16) * 4;
    view.screen.ch(row, column) = uint8_t(g);
    view.screen.attr(row, column) = 0x0F;
  }
  return view;
}

}  // namespace asset_view
