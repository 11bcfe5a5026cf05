// SPDX-License-Identifier: GPL-2.0-or-later
// glyph_sheet_fuzz.cpp: libFuzzer target: any text gives a character set or an error, and the
// set written as a sheet reads back the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/standard_fonts.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/glyph_sheet.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const assets::Bytes standard(standard_font_8x16,
                                      standard_font_8x16 + sizeof standard_font_8x16);
  try {
    const assets::GlyphSheet sheet = assets::parse_glyph_sheet(
        std::string(reinterpret_cast<const char*>(data), size), "fuzz", standard);
    if (sheet.table.size() != 4096) __builtin_trap();
    const assets::GlyphSheet again =
        assets::parse_glyph_sheet(assets::write_glyph_sheet(sheet.table), "again", {});
    if (again.table != sheet.table) __builtin_trap();
    assets::check_screen_font(sheet, "fuzz");
  } catch (const assets::AssetError&) {
  }
  return 0;
}
