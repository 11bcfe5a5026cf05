// SPDX-License-Identifier: GPL-2.0-or-later
// glyph_sheet.h: the readable text form of an 8x16 character set, and its checks.
//
// Format, one statement a line:
//   # a comment (outside glyph bodies), blank lines are ignored
//   size 8x16            required, first statement
//   base standard        optional: glyphs not given come from the standard 8x16 set
//   glyph N              N decimal or 0xHH, 0-255; followed by exactly 16 pixel rows of 8
//                        characters, '#' lit and '.' dark (inside a body '#' is a pixel)
// Glyphs neither given nor taken from the base are empty.
#pragma once

#include <array>
#include <string>

#include "tools/assetlib/file_io.h"

namespace assets {

struct GlyphSheet {
  Bytes table = Bytes(4096, 0);  // 256 glyphs of 16 rows, bit 7 the leftmost pixel
  std::array<int, 256> line{};   // the line of each glyph's "glyph" statement, 0 if not given
  bool uses_base = false;
};

// base_table is the standard 8x16 set (4096 bytes), or empty when none is available; a sheet
// that asks for it then fails. Throws AssetError with line and column.
GlyphSheet parse_glyph_sheet(const std::string& text, const std::string& name,
                             const Bytes& base_table);

// Reads a glyph sheet (.txt) or a PSF1/PSF2 font of 8x16 glyphs; base_font is the standard
// font file used by "base standard" (may be empty).
GlyphSheet read_screen_font(const std::string& path, const std::string& base_font);

// Glyphs 0, 32 and 255 empty, 219 the full block. Throws AssetError naming the glyph.
void check_screen_font(const GlyphSheet& sheet, const std::string& name);

// The sheet text of a 4096-byte table, every glyph given; reads back to the same table.
std::string write_glyph_sheet(const Bytes& table);

}  // namespace assets
