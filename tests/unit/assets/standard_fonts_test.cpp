// SPDX-License-Identifier: GPL-2.0-or-later
// standard_fonts_test.cpp: the built standard character sets are console-data's fonts, 8x16
// whole and the first 8 rows of 8x9.
#include "assets/standard_fonts.h"

#include <gtest/gtest.h>

#include "tools/assetlib/psf.h"

namespace {

TEST(StandardFonts, BuiltTablesMatchTheConsoleFonts) {
  const auto f16 = assets::read_psf(KELVRA_STANDARD_FONT);
  const auto f9 = assets::read_psf(KELVRA_STANDARD_FONT_8X9);
  ASSERT_EQ(f9.height, 9);
  for (int g = 0; g < 256; ++g) {
    for (int r = 0; r < 16; ++r)
      ASSERT_EQ(standard_font_8x16[g * 16 + r], f16.glyphs[size_t(g * 16 + r)])
          << "glyph " << g << " row " << r;
    for (int r = 0; r < 8; ++r)
      ASSERT_EQ(standard_font_8x8[g * 8 + r], f9.glyphs[size_t(g * 9 + r)])
          << "glyph " << g << " row " << r;
  }
}

}  // namespace
