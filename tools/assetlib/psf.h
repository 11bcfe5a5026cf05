// SPDX-License-Identifier: GPL-2.0-or-later
// psf.h: reading console fonts in the PSF1 and PSF2 formats (gzipped or not).
#pragma once

#include <string>

#include "tools/assetlib/file_io.h"

namespace assets {

struct PsfFont {
  int width = 0;
  int height = 0;
  int glyph_count = 0;
  int bytes_per_row = 0;  // (width + 7) / 8
  Bytes glyphs;           // glyph_count * height * bytes_per_row bytes, glyph 0 first
};

// Parses a PSF1 or PSF2 font; name is used in errors. Throws AssetError.
PsfFont parse_psf(const Bytes& data, const std::string& name);

// Reads a .psf or .psf.gz file.
PsfFont read_psf(const std::string& path);

// The first 256 glyphs of an 8-pixel-wide font as a table of `rows` bytes a glyph: the font's
// first rows rows, cut or padded with empty rows.
Bytes glyph_table(const PsfFont& font, int rows, const std::string& name);

}  // namespace assets
