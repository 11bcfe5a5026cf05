// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/picture/render_test.cpp: the pixel renderer against the adapter's rules.
#include "platform/picture/render.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

using Rgb = std::array<int, 3>;

// Widens the three bytes at a zero-based (x, y) to int, so they compare with int expectations and
// print as numbers on failure.
Rgb pixel(const pc::RgbImage& image, int x, int y) {
  const uint8_t* p = image.at(x, y);
  return {p[0], p[1], p[2]};
}

// A machine-free adapter state: every DAC entry n is (n, n, n) so a pixel names its DAC entry.
pc::VideoState grey_ramp_state(uint8_t mode = 3) {
  pc::VideoState v;
  v.mode = mode;
  // Rows times glyph height give the image heights that GeometryOfBothModes expects: 25 * 16 = 400
  // and 60 * 8 = 480.
  v.rows = mode == 0x26 ? 60 : 25;
  v.glyph_height = mode == 0x26 ? 8 : 16;
  for (int n = 0; n < 64; ++n)
    v.dac[n] = {static_cast<uint8_t>(n), static_cast<uint8_t>(n), static_cast<uint8_t>(n)};
  // Cells are pairs of character and attribute. Attribute 0x07 is colour 7 on background 0, so
  // places where a test draws nothing are expected to read 0.
  for (size_t i = 0; i < v.cells.size(); i += 2) {
    v.cells[i] = ' ';
    v.cells[i + 1] = 0x07;
  }
  // With the cursor hidden, only the cursor test has to account for its lines.
  v.cursor_visible = false;
  return v;
}

// Column and row are 1-based, unlike the coordinates of pixel(): (2, 1) gives byte offset (0 + 2 -
// 1) * 2 = 2. Nothing checks the range, so callers must stay inside the screen of the mode they
// set.
void put(pc::VideoState& v, int col, int row, uint8_t ch, uint8_t attr) {
  const size_t at = static_cast<size_t>((row - 1) * pc::kColumns + col - 1) * 2;
  v.cells[at] = ch;
  v.cells[at + 1] = attr;
}

// A glyph owns 32 bytes of the font whatever the cell height, so filling them all gives the same
// dots on each scan line in both modes. Bit 7 is the leftmost column: 0x80 lights the first, 0x01
// the eighth.
void set_glyph(pc::VideoState& v, uint8_t ch, uint8_t row_bits) {
  std::memset(&v.font[static_cast<size_t>(ch) * 32], row_bits, 32);
}

// Turns a DAC entry number into the brightness expected in the image. It works because the grey
// ramp stores n in entry n.
int level(uint8_t entry) { return pc::widen_dac(entry); }

TEST(Render, NinthColumnRepeatsTheEighthOnlyForLineGraphics) {
  struct Case {
    uint8_t ch;
    bool ninth_lit;
  };
  // 0xBF and 0xE0 sit just outside the range 0xC0 to 0xDF, and 0xB3 shows that a line character
  // outside it gets a blank ninth column too.
  for (const Case c : {Case{0xC0, true}, Case{0xC4, true}, Case{0xDF, true}, Case{0xBF, false},
                       Case{0xE0, false}, Case{'A', false}, Case{0xB3, false}}) {
    pc::VideoState v = grey_ramp_state();
    set_glyph(v, c.ch, 0x01);  // only the eighth column lit
    // Column 2 starts at x = 9, so its eighth and ninth dots are x = 16 and 17. Colour 15 goes to
    // DAC entry 63.
    put(v, 2, 1, c.ch, 0x0F);
    const auto image = pc::render_video(v);
    EXPECT_EQ(pixel(image, 9 + 7, 5)[0], level(63)) << std::hex << int(c.ch);
    EXPECT_EQ(pixel(image, 9 + 8, 5)[0], c.ninth_lit ? level(63) : 0) << std::hex << int(c.ch);
    EXPECT_EQ(pixel(image, 9 + 6, 5)[0], 0);
  }
}

TEST(Render, SixBitDacValuesWidenFullScaleToFullScale) {
  struct Case {
    uint8_t v;
    int expected;
  };
  // The expected values follow (v << 2) | (v >> 4): 21 gives 84 + 1 = 85, and 63 gives 252 + 3 =
  // 255. A plain shift would stop at 252.
  for (const Case c : {Case{0, 0}, Case{1, 4}, Case{16, 65}, Case{21, 85}, Case{32, 130},
                       Case{42, 170}, Case{63, 255}}) {
    pc::VideoState v = grey_ramp_state();
    // Blue holds the complement, which must widen to the complement: v = 21 gives blue 42, which
    // becomes 170 = 255 - 85. Unequal channels also show up a swap of red and blue.
    v.dac[7] = {c.v, 0, static_cast<uint8_t>(63 - c.v)};
    set_glyph(v, 'X', 0xFF);
    put(v, 1, 1, 'X', 0x07);
    const auto image = pc::render_video(v);
    EXPECT_EQ(pixel(image, 3, 3), (Rgb{c.expected, 0, 255 - c.expected})) << int(c.v);
  }
}

TEST(Render, TextColoursGoThroughThePaletteAndThePixelMask) {
  struct Case {
    uint8_t mask;
    uint8_t colour;
    uint8_t entry;
  };
  // The mask is applied to the DAC entry, not to the colour number. Colour 6 is entry 20 (0x14),
  // and mask 0x0F leaves 4; colour 9 is entry 57, and mask 0x38 leaves 56.
  for (const Case c :
       {Case{0xFF, 6, 20}, Case{0xFF, 8, 56}, Case{0xFF, 15, 63}, Case{0xFF, 5, 5},
        Case{0x0F, 15, 15}, Case{0x0F, 6, 4}, Case{0x00, 15, 0}, Case{0x38, 9, 56}}) {
    pc::VideoState v = grey_ramp_state();
    v.pixel_mask = c.mask;
    set_glyph(v, 'X', 0xFF);
    put(v, 1, 1, 'X', c.colour);
    // A space shows only its background. Three bits are kept because the attribute's top bit is
    // blink, not part of the background colour.
    put(v, 2, 1, ' ', static_cast<uint8_t>((c.colour & 7) << 4));
    const auto image = pc::render_video(v);
    EXPECT_EQ(pixel(image, 0, 0)[0], level(c.entry))
        << "mask " << int(c.mask) << " colour " << int(c.colour);
    // Colour 9 tests background 1 here: entry 1 under mask 0x38 becomes 0.
    const uint8_t bg_entry = pc::kTextColourDacEntry[c.colour & 7] & c.mask;
    EXPECT_EQ(pixel(image, 9, 0)[0], level(bg_entry));
  }
}

TEST(Render, GeometryOfBothModes) {
  struct Case {
    uint8_t mode;
    int width, height, cell_w, cell_h;
  };
  for (const Case c : {Case{3, 720, 400, 9, 16}, Case{0x26, 640, 480, 8, 8}}) {
    pc::VideoState v = grey_ramp_state(c.mode);
    set_glyph(v, 'X', 0x80);  // the first column only
    // 25 rows in mode 3 and 60 in mode 0x26, so the glyph lands in the bottom right cell, where a
    // wrong cell size or row count shifts it the most.
    const int rows = c.height / c.cell_h;
    put(v, 80, rows, 'X', 0x0F);
    put(v, 1, 1, 'X', 0x0F);
    const auto image = pc::render_video(v);
    ASSERT_EQ(image.width, c.width);
    ASSERT_EQ(image.height, c.height);
    // The top left dot of the last cell: (711, 384) in mode 3 and (632, 472) in mode 0x26.
    const int x = 79 * c.cell_w;
    const int y = (rows - 1) * c.cell_h;
    EXPECT_EQ(pixel(image, x, y)[0], 255);
    EXPECT_EQ(pixel(image, x, c.height - 1)[0], 255);
    // The glyph has one lit column, so the dots to its right, to its left and above it must be
    // dark. That pins the cell's origin exactly.
    EXPECT_EQ(pixel(image, x + 1, y)[0], 0);
    EXPECT_EQ(pixel(image, x - 1, y)[0], 0);
    EXPECT_EQ(pixel(image, x, y - 1)[0], 0);
    EXPECT_EQ(pixel(image, 0, c.cell_h - 1)[0], 255);
    EXPECT_EQ(pixel(image, 0, c.cell_h)[0], 0);
  }
}

TEST(Render, CursorIsItsScanLinesInTheCellsForeground) {
  struct Case {
    const char* label;
    bool visible;
    bool phase_on;
    uint8_t start, end;
    int first_lit, last_lit;  // -1: no line drawn
  };
  const Case cases[] = {
      {"underline", true, true, 13, 14, 13, 14},
      {"block", true, true, 0, 15, 0, 15},
      {"clipped to the cell", true, true, 14, 31, 14, 15},
      {"hidden", false, true, 13, 14, -1, -1},
      {"blink phase off", true, false, 13, 14, -1, -1},
      {"start past end", true, true, 14, 13, -1, -1},
      {"off bit in start", true, true, 0x20 | 13, 14, -1, -1},
  };
  for (const Case& c : cases) {
    pc::VideoState v = grey_ramp_state();
    // A space has no lit dots of its own, so a foreground pixel in this cell can come only from
    // the cursor.
    put(v, 5, 3, ' ', 0x1C);  // light red on blue
    v.cursor_col = 5;
    v.cursor_row = 3;
    v.cursor_visible = c.visible;
    v.cursor_start = c.start;
    v.cursor_end = c.end;
    const auto image = pc::render_video(v, {.characters_on = true, .cursor_on = c.phase_on});
    for (int line = 0; line < 16; ++line) {
      const bool lit = c.first_lit >= 0 && line >= c.first_lit && line <= c.last_lit;
      const int expected = level(lit ? 60 : 1);  // colour 12 is DAC entry 60, colour 1 entry 1
      // The first and the ninth dot: the cursor spans the full cell width, although a space gets
      // no ninth column from its glyph.
      for (int x : {4 * 9, 4 * 9 + 8}) {
        EXPECT_EQ(pixel(image, x, 2 * 16 + line)[0], expected)
            << c.label << " line " << line << " x " << x;
      }
    }
    EXPECT_EQ(pixel(image, 3 * 9 + 8, 2 * 16 + 13)[0], 0)
        << c.label;  // the cell before is untouched
  }
}

TEST(Render, BlinkBitHidesTheGlyphInTheOffPhaseAndNeverBrightensTheBackground) {
  pc::VideoState v = grey_ramp_state();
  // 0xF0 lights the left four dots, so x = 0 samples the glyph and x = 5 the background.
  set_glyph(v, 'X', 0xF0);
  put(v, 1, 1, 'X', 0xF9);  // blink, background 7, foreground 9
  const auto on = pc::render_video(v, {.characters_on = true, .cursor_on = true});
  const auto off = pc::render_video(v, {.characters_on = false, .cursor_on = true});
  EXPECT_EQ(pixel(on, 0, 0)[0], level(57));
  // Background 7 stays at entry 7. Reading the blink bit as brightness would make it colour 15,
  // entry 63.
  EXPECT_EQ(pixel(on, 5, 0)[0], level(7));
  EXPECT_EQ(pixel(off, 0, 0)[0], level(7));
  EXPECT_EQ(pixel(off, 5, 0)[0], level(7));
}

TEST(Render, RerenderingIntoTheSameImageGivesTheSamePixels) {
  pc::VideoState v = grey_ramp_state();
  // 37 is odd, so i * 37 modulo 256 differs for each i, and no two characters share a glyph.
  for (int i = 0; i < 256; ++i) set_glyph(v, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 37));
  for (int i = 0; i < 80 * 25; ++i)
    put(v, i % 80 + 1, i / 80 + 1, static_cast<uint8_t>(i), static_cast<uint8_t>(i * 7));
  pc::RgbImage image;
  pc::render_video(v, {}, image);
  // This has to be a copy, because the later renders overwrite the same image.
  const auto first = image.pixels;
  // Mode, rows and glyph height change together to stay consistent. The 640 x 480 picture has more
  // pixels than the 720 x 400 one, so going back also shows whether the buffer shrinks and keeps
  // no leftovers.
  v.mode = 0x26;
  v.rows = 60;
  v.glyph_height = 8;
  pc::render_video(v, {}, image);
  EXPECT_EQ(image.width, 640);
  v.mode = 3;
  v.rows = 25;
  v.glyph_height = 16;
  pc::render_video(v, {}, image);
  EXPECT_EQ(image.pixels, first);
}

}  // namespace
