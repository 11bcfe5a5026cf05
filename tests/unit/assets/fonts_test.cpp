// SPDX-License-Identifier: GPL-2.0-or-later
// fonts_test.cpp: PSF1/PSF2 fonts, the standard sets, glyph sheets and the screen font checks.
#include <cstdio>

#include "tests/unit/assets/test_util.h"
#include "tools/assetlib/glyph_sheet.h"
#include "tools/assetlib/psf.h"

namespace {

using assets_test::expect_error;
using assets_test::fixture;

// Checks the way from PSF fonts and glyph sheets to a flat glyph table, in which row r of glyph g
// lies at g * height + r, one byte for 8 pixels. PSF data goes through read_psf or parse_psf to
// glyph_table; sheets go through read_screen_font or parse_glyph_sheet, and check_screen_font then
// tests the glyphs that must be empty or solid. psf2() builds font data in memory and takes the
// number of glyph bytes apart from the glyph count, so a test can declare more than it supplies.
assets::Bytes psf2(uint32_t count, uint32_t height, uint32_t width, size_t glyph_bytes) {
  assets::Bytes d = {0x72, 0xB5, 0x4A, 0x86};
  // A pixel row is rounded up to whole bytes: 9 pixels take 2, so 16 rows take 32 bytes, the
  // figure used in the "9 pixels wide" case.
  const uint32_t charsize = height * ((width + 7) / 8);
  // Seven fields, low byte first. With the four bytes above they make 32, the header size given in
  // the second field.
  for (uint32_t v : {0u, 32u, 0u, count, charsize, height, width})
    for (int i = 0; i < 4; ++i) d.push_back(uint8_t(v >> (8 * i)));
  // The bytes count up and wrap at 256, so a value in the finished table tells which data byte it
  // came from.
  for (size_t i = 0; i < glyph_bytes; ++i) d.push_back(uint8_t(i));
  return d;
}

TEST(Psf, StandardFontsHaveTheirKnownShapes) {
  const auto f16 = assets::read_psf(KELVRA_STANDARD_FONT);
  EXPECT_EQ(f16.height, 16);
  const auto t16 = assets::glyph_table(f16, 16, "8x16");
  const auto t8 = assets::glyph_table(assets::read_psf(KELVRA_STANDARD_FONT_8X9), 8, "8x9");
  ASSERT_EQ(t16.size(), 4096u);
  ASSERT_EQ(t8.size(), 2048u);
  // Glyph 219 is the full block, so its rows are solid in both sizes.
  for (int r = 0; r < 16; ++r) EXPECT_EQ(t16[219 * 16 + r], 0xFF);
  for (int r = 0; r < 8; ++r) EXPECT_EQ(t8[219 * 8 + r], 0xFF);
  for (int g : {0, 32, 255})
    for (int r = 0; r < 16; ++r) EXPECT_EQ(t16[size_t(g * 16 + r)], 0) << g;
  EXPECT_EQ(t16[1 * 16 + 2], 0x7E);  // the smiley's top edge
}

TEST(Psf, Psf2IsReadAndCutToTheAskedRows) {
  const auto font = assets::parse_psf(psf2(256, 9, 8, 256 * 9), "p");
  EXPECT_EQ(font.glyph_count, 256);
  const auto table = assets::glyph_table(font, 8, "p");
  EXPECT_EQ(table[8], uint8_t(9));  // glyph 1 row 0 is byte 9 of the data: row 8 was cut
  const auto tall = assets::glyph_table(font, 16, "p");
  // In a 16-row table glyph 1 starts at 16. Its row 8 is byte 9 + 8 = 17 of the data, the last row
  // the 9-row font has.
  EXPECT_EQ(tall[16 + 8], uint8_t(17));
  EXPECT_EQ(tall[16 + 9], 0);  // padded with empty rows
}

TEST(Psf, BrokenFontsFail) {
  const struct {
    // The PSF1 case announces 16-byte glyphs and supplies one byte; the last case begins with the
    // gzip signature.
    assets::Bytes data;
    const char* text;
  } cases[] = {
      {psf2(256, 16, 8, 100), "truncated"},           {psf2(256, 16, 9, 256 * 32), "9 pixels wide"},
      {psf2(128, 16, 8, 128 * 16), "fewer than 256"}, {{0x36, 0x04, 0x00, 0x10, 0x00}, "truncated"},
      {{'n', 'o', 'p', 'e'}, "not a PSF1 or PSF2"},   {{0x1F, 0x8B, 0x08, 0x00, 0x01}, "gzip"},
  };
  for (const auto& c : cases) {
    // read_psf takes a path, so the bytes go to disk, and one file is overwritten for each case.
    // Binary data has no lines, so the errors carry position 0:0.
    const std::string path = assets_test::temp_path("broken.psf");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(c.data.data(), 1, c.data.size(), f);
    std::fclose(f);
    expect_error([&] { assets::glyph_table(assets::read_psf(path), 16, path); }, 0, 0, c.text);
  }
}

TEST(GlyphSheet, GivenGlyphsOverTheStandardBase) {
  const auto base = assets::glyph_table(assets::read_psf(KELVRA_STANDARD_FONT), 16, "base");
  const auto sheet = assets::read_screen_font(fixture("sheet.txt"), KELVRA_STANDARD_FONT);
  EXPECT_TRUE(sheet.uses_base);
  EXPECT_EQ(sheet.table[65 * 16 + 1], 0x18);  // "...##..."
  EXPECT_EQ(sheet.table[65 * 16 + 5], 0x7E);
  EXPECT_EQ(sheet.line[65], 22);
  EXPECT_EQ(sheet.line[66], 0);
  for (int r = 0; r < 16; ++r)
    EXPECT_EQ(sheet.table[size_t(66 * 16 + r)], base[size_t(66 * 16 + r)]);
  EXPECT_NO_THROW(assets::check_screen_font(sheet, "sheet.txt"));
}

TEST(GlyphSheet, WrittenSheetReadsBackToTheSameTable) {
  const auto base = assets::glyph_table(assets::read_psf(KELVRA_STANDARD_FONT), 16, "base");
  // No base table is passed, so the result has to come from the written text alone.
  EXPECT_EQ(assets::parse_glyph_sheet(assets::write_glyph_sheet(base), "w", {}).table, base);
}

TEST(GlyphSheet, BrokenSheetsFailAtLineAndColumn) {
  const std::string rows15 = std::string(15 * 9, '.');
  auto glyph = [](const std::string& head, const std::string& row) {
    std::string s = "size 8x16\n" + head + "\n" + row + "\n";
    for (int r = 1; r < 16; ++r) s += "........\n";
    return s;
  };
  const struct {
    std::string text;
    int line, column;
    const char* message;
  } cases[] = {
      {"glyph 1\n", 1, 1, "must start with 'size 8x16'"},
      {"size 8x8\n", 1, 1, "only 'size 8x16'"},
      {"size 8x16\nbase standard\n", 2, 1, "needs the standard font"},
      {"size 8x16\nbase mine\n", 2, 1, "only 'base standard'"},
      {glyph("glyph 256", "........"), 2, 7, "0-255"},
      {glyph("glyph 0x1G", "........"), 2, 7, "0-255"},
      {glyph("glyph 65", "...x...."), 3, 4, "'#' or '.'"},
      {glyph("glyph 65", "........."), 3, 9, "longer than 8"},
      {glyph("glyph 65", "......"), 3, 7, "shorter than 8"},
      {"size 8x16\nglyph 65\n........\n", 4, 1, "needs 16 pixel rows, found 1"},
      {glyph("glyph 65", "........") + glyph("glyph 0x41", "........").substr(10), 19, 1,
       "already given at line 2"},
      {"size 8x16\nglyphs 3\n", 2, 1, "unknown statement"},
      {"# nothing\n", 0, 0, "'size 8x16' is missing"},
  };
  for (const auto& c : cases)
    expect_error([&] { assets::parse_glyph_sheet(c.text, "s", {}); }, c.line, c.column, c.message);
}

TEST(GlyphSheet, ScreenFontChecksNameTheGlyphAndRow) {
  // A lit pixel in the blank: the error points at the sheet line of that pixel row.
  expect_error(
      [] {
        assets::check_screen_font(assets::read_screen_font(fixture("sheet_lit_space.txt"), ""),
                                  "s");
      },
      6, 0, "glyph 32 must be empty (pixel row 4");
}

TEST(GlyphSheet, EachRequiredGlyphIsChecked) {
  auto table = assets::glyph_table(assets::read_psf(KELVRA_STANDARD_FONT), 16, "base");
  const struct {
    int glyph, row;
    uint8_t bits;
    const char* message;
  } cases[] = {
      {0, 3, 0x10, "glyph 0 must be empty"},
      {32, 15, 0x01, "glyph 32 must be empty"},
      {255, 0, 0x80, "glyph 255 must be empty"},
      {219, 7, 0xFE, "glyph 219 must be the full block"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps a single wrong byte in the table. The sheet was not parsed
    // from text, so there is no line to report and 0:0 is expected.
    assets::GlyphSheet sheet;
    sheet.table = table;
    sheet.table[size_t(c.glyph * 16 + c.row)] = c.bits;
    expect_error([&] { assets::check_screen_font(sheet, "s"); }, 0, 0, c.message);
  }
}

}  // namespace
