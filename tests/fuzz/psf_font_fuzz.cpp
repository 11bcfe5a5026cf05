// SPDX-License-Identifier: GPL-2.0-or-later
// psf_font_fuzz.cpp: libFuzzer target: any bytes (gzipped or not) give a PSF font whose glyphs
// are all there, or an error.
#include <cstddef>
#include <cstdint>

#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/gzip.h"
#include "tools/assetlib/psf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const assets::Bytes bytes = assets::gunzip_if_needed(assets::Bytes(data, data + size), "fuzz");
    const assets::PsfFont font = assets::parse_psf(bytes, "fuzz");
    if (font.glyphs.size() !=
        size_t(font.glyph_count) * size_t(font.height) * size_t(font.bytes_per_row))
      __builtin_trap();
    for (int rows : {8, 16}) {
      if (assets::glyph_table(font, rows, "fuzz").size() != size_t(256 * rows)) __builtin_trap();
    }
  } catch (const assets::AssetError&) {
  }
  return 0;
}
