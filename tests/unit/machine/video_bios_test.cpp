// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/video_bios_test.cpp: mode set, cursor shape and font upload.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

#include "assets/standard_fonts.h"
#include "tests/unit/machine/test_machine.h"

namespace pc_test {
namespace {

// Runs small programs that change the screen, cursor, font and DAC through BIOS, console and port
// calls, then compares the machine's video state with what should be left. State that a later call
// in the same program would overwrite is read inside the body; the rest is read after run()
// returns. The fixture's font check serves both the mode set tests and the font upload tests.
class VideoBiosTest : public ::testing::Test, public MachineFixture {
 protected:
  // The machine keeps each glyph in a 32-byte slot, while the standard tables are packed by glyph
  // height: glyph 65 of the 8x16 set is at 2080 in the one and 1040 in the other. Bytes of a slot
  // beyond the glyph height are not compared.
  bool font_is_standard(int glyph_height) const {
    const uint8_t* standard = glyph_height == 16 ? standard_font_8x16 : standard_font_8x8;
    for (size_t g = 0; g < 256; ++g)
      if (std::memcmp(&video().font[g * 32], standard + g * static_cast<size_t>(glyph_height),
                      static_cast<size_t>(glyph_height)) != 0)
        return false;
    return true;
  }
};

// The requested mode and the mode that results are separate because they can differ: a request for
// 0x13 ends in mode 3.
struct ModeCase {
  uint8_t requested;
  uint8_t mode;
  int rows;
  int glyph_height;
  uint8_t cursor_start;
  uint8_t cursor_end;
};

// Names the requested mode, since two of the cases end in the same one.
inline std::ostream& operator<<(std::ostream& os, const ModeCase& c) {
  return os << "mode " << int{c.requested};
}

class ModeSetTest : public VideoBiosTest, public ::testing::WithParamInterface<ModeCase> {};

// Everything the programs change first, then the mode set that must put it all back.
TEST_P(ModeSetTest, ResetsScreenCursorFontAndDac) {
  const ModeCase m = GetParam();
  // Two glyphs of 16 rows: 'A' gets two solid rows and the rest of it, like all of 'B', is blank.
  static const uint8_t glyphs[2 * 16] = {0xFF, 0xFF};
  uint8_t attribute_after = 0;
  run([&] {
    console_set_color(14);
    console_set_background(1);
    console_goto(10, 10);
    console_write("scribble");
    bios_set_cursor_shape(0x20, 0);
    bios_load_user_font(glyphs, 16, 0, 2, 'A');
    outp(0x3C6, 0x3F);
    // Selects DAC entry 7, and the three writes that follow set its red, green and blue to 1, so
    // the 42s expected later can only come from the mode set.
    outp(0x3C8, 7);
    for (int i = 0; i < 3; ++i) outp(0x3C9, 1);
    bios_set_video_mode(m.requested);
    attribute_after = console_attribute();
  });
  EXPECT_EQ(video().mode, m.mode);
  EXPECT_EQ(video().rows, m.rows);
  EXPECT_EQ(video().glyph_height, m.glyph_height);
  for (int row = 1; row <= m.rows; ++row)
    for (int col = 1; col <= pc::kColumns; ++col)
      ASSERT_EQ(cell(col, row), (std::pair<uint8_t, uint8_t>{' ', 0x07})) << col << "," << row;
  EXPECT_EQ(video().cursor_col, 1);
  EXPECT_EQ(video().cursor_row, 1);
  EXPECT_TRUE(video().cursor_visible);
  EXPECT_EQ(video().cursor_start, m.cursor_start);
  EXPECT_EQ(video().cursor_end, m.cursor_end);
  EXPECT_FALSE(video().user_font);
  EXPECT_TRUE(font_is_standard(m.glyph_height));
  EXPECT_EQ(video().pixel_mask, 0xFF);
  EXPECT_EQ(video().dac[7], (std::array<uint8_t, 3>{42, 42, 42}));
  // Background 1 in the high four bits and colour 14 in the low four make 0x1E.
  EXPECT_EQ(attribute_after, 0x1E) << "the mode set leaves the console's colours alone";
  // The five port writes before the mode set (mask, index and three components) take 1 us each;
  // the console and BIOS calls add nothing.
  EXPECT_EQ(trace.named("mode"),
            (std::vector<Event>{{5, "mode", "\"mode\":" + std::to_string(m.mode)}}))
      << "after the 5 us of DAC traffic";
}

INSTANTIATE_TEST_SUITE_P(Modes, ModeSetTest,
                         ::testing::Values(ModeCase{3, 3, 25, 16, 13, 14},
                                           ModeCase{0x26, 0x26, 60, 8, 6, 7},
                                           ModeCase{0x13, 3, 25, 16, 13, 14}));

TEST_F(VideoBiosTest, TheMachineStartsInMode3WithTheStandardFont) {
  EXPECT_EQ(video().mode, 3);
  EXPECT_EQ(video().rows, 25);
  EXPECT_TRUE(font_is_standard(16));
  EXPECT_EQ(cell(80, 25), (std::pair<uint8_t, uint8_t>{' ', 0x07}));
}

struct ShapeCase {
  uint8_t mode;
  uint8_t start, end;
  bool visible;
  uint8_t shown_start, shown_end;
};

inline std::ostream& operator<<(std::ostream& os, const ShapeCase& c) {
  return os << "mode " << int{c.mode} << " shape " << int{c.start} << "-" << int{c.end};
}

class CursorShapeTest : public VideoBiosTest, public ::testing::WithParamInterface<ShapeCase> {};

// Bit 5 of the start row hides the cursor whatever the other bits say, as with 0x26. In mode 3's
// 16-row cell, 6-7 becomes 13-14 and 0-7 becomes 0-15, while 12-13 and 0-15 stay as given. In mode
// 0x26 the cell has 8 rows, so 6-7 is kept.
TEST_P(CursorShapeTest, Bit5HidesAndEightRowShapesScaleToTheCell) {
  const ShapeCase c = GetParam();
  run([&] {
    bios_set_video_mode(c.mode);
    bios_set_cursor_shape(c.start, c.end);
  });
  EXPECT_EQ(video().cursor_visible, c.visible);
  // For a hidden cursor the rows are not compared, so the zeros in those cases expect nothing.
  if (c.visible) {
    EXPECT_EQ(video().cursor_start, c.shown_start);
    EXPECT_EQ(video().cursor_end, c.shown_end);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, CursorShapeTest,
    ::testing::Values(ShapeCase{3, 0x20, 0, false, 0, 0}, ShapeCase{3, 0x26, 7, false, 0, 0},
                      ShapeCase{3, 6, 7, true, 13, 14}, ShapeCase{3, 0, 7, true, 0, 15},
                      ShapeCase{3, 0, 15, true, 0, 15}, ShapeCase{3, 12, 13, true, 12, 13},
                      ShapeCase{0x26, 6, 7, true, 6, 7}, ShapeCase{0x26, 0x20, 0, false, 0, 0}));

TEST_F(VideoBiosTest, ConsoleCursorCallsHideAndBringBackTheUnderline) {
  bool hidden = true;
  run([&] {
    console_hide_cursor();
    // Read while the program runs, because the next call shows the cursor again.
    hidden = !video().cursor_visible;
    console_normal_cursor();
  });
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(video().cursor_visible);
  EXPECT_EQ(video().cursor_start, 13);
  EXPECT_EQ(video().cursor_end, 14);
}

TEST_F(VideoBiosTest, FontUploadReplacesTheGivenGlyphsOfBlockZeroOnly) {
  uint8_t glyphs[3 * 16];
  // Bytes 1 to 48, so the three glyphs all differ and a glyph stored in the wrong slot would show.
  for (size_t i = 0; i < sizeof glyphs; ++i) glyphs[i] = static_cast<uint8_t>(i + 1);
  const uint64_t before = machine.video_generation();
  run([&] {
    bios_load_user_font(glyphs, 16, 1, 3, 'A');  // block 1: not here
    // Codes 254 and 255 are replaced and the third glyph is dropped, which is why the trace counts
    // 2.
    bios_load_user_font(glyphs, 16, 0, 3, 254);  // the third glyph would be code 256
  });
  EXPECT_TRUE(video().user_font);
  EXPECT_EQ(video().glyph_height, 16) << "the geometry stays";
  EXPECT_EQ(std::memcmp(&video().font[254 * 32], glyphs, 16), 0);
  EXPECT_EQ(std::memcmp(&video().font[255 * 32], glyphs + 16, 16), 0);
  EXPECT_EQ(std::memcmp(&video().font['A' * 32], standard_font_8x16 + 'A' * 16, 16), 0);
  // The glyph just below the first one uploaded must be untouched.
  EXPECT_EQ(std::memcmp(&video().font[253 * 32], standard_font_8x16 + 253 * 16, 16), 0);
  EXPECT_GT(machine.video_generation(), before);
  // A single event: the upload to block 1 leaves no trace.
  EXPECT_EQ(trace.named("font"), (std::vector<Event>{{0, "font", "\"count\":2"}}));
}

TEST_F(VideoBiosTest, AFullFontUploadThenAModeSetGivesTheStandardSetBack) {
  static uint8_t glyphs[256 * 16];
  std::memset(glyphs, 0x55, sizeof glyphs);
  bool replaced = false;
  run([&] {
    bios_load_user_font(glyphs, 16, 0, 256, 0);
    // Looks at the first row of glyph 0 and the last row of glyph 255, before the mode set wipes
    // them.
    replaced = video().font[0] == 0x55 && video().font[255 * 32 + 15] == 0x55;
    // The machine is already in mode 3, so this also shows that setting the current mode again
    // still reloads the font.
    bios_set_video_mode(3);
  });
  EXPECT_TRUE(replaced);
  EXPECT_TRUE(font_is_standard(16));
}

}  // namespace
}  // namespace pc_test
