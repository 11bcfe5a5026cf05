// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/kit/screen_test.cpp: pictures put at once, rising and sinking; the font; the mode
// reset.
#include "kit/screen.h"

#include <algorithm>
#include <cstring>

#include "kit_fixture.h"
#include "platform/machine/pc.h"

namespace kit_test {
namespace {

// True when screen row `row` of v holds picture row `image_row` (1-based) exactly.
template <int Rows>
bool row_shows(const pc::VideoState& v, int row, const ScreenImage<Rows>& image, int image_row) {
  if (image_row < 1 || image_row > Rows) return false;
  const uint8_t* want = image.cells + (image_row - 1) * 160;
  return std::equal(want, want + 160, v.cells.begin() + (row - 1) * 160);
}

const ScreenImage<25> previous = pattern_image<25>(1);
const ScreenImage<25> picture = pattern_image<25>(2);

// Cursor, its visibility and the current colours, which no picture operation may change.
struct ConsoleState {
  int col, row;
  bool visible;
  uint8_t attribute;
  bool operator==(const ConsoleState&) const = default;
};

ConsoleState console_state() {
  const pc::VideoState& v = pc::current_machine().video();
  return {console_col(), console_row(), v.cursor_visible, console_attribute()};
}

// The previous screen is in place and the console has colours that the picture must ignore.
void prepare_screen() {
  put_cells(1, 1, 80, 25, previous.cells);
  console_goto(33, 7);
  console_set_color(14);
  console_set_background(4);
}

TEST_F(KitTest, RiseScreenEntersFromTheBottomEdge) {
  host.keep_snapshots = true;
  ConsoleState before{}, after{};
  uint64_t elapsed_us = 0;
  run([&] {
    prepare_screen();
    before = console_state();
    uint64_t start = clock_us();
    rise_screen(picture);
    elapsed_us = clock_us() - start;
    after = console_state();
  });
  EXPECT_EQ(elapsed_us, 375000u);
  ASSERT_EQ(host.advances.size(), 25u);
  for (const Advance& w : host.advances) EXPECT_EQ(w.deadline_us - w.from_us, 15000u);
  // The wait comes before the put: the first wait sees the previous screen untouched.
  for (int row = 1; row <= 25; row++)
    EXPECT_TRUE(row_shows(host.snapshots[0], row, previous, row)) << row;
  // After step t (seen at wait t + 1), rows 26 - t .. 25 show picture rows 1 .. t.
  for (int step = 1; step < 25; step++) {
    const pc::VideoState& v = host.snapshots[step];
    for (int row = 1; row <= 25; row++) {
      int first = 26 - step;
      bool ok = row < first ? row_shows(v, row, previous, row)
                            : row_shows(v, row, picture, row - first + 1);
      EXPECT_TRUE(ok) << "step " << step << " row " << row;
    }
  }
  for (int row = 1; row <= 25; row++) EXPECT_TRUE(row_shows(video(), row, picture, row)) << row;
  EXPECT_EQ(before, after);
}

TEST_F(KitTest, SinkScreenLeavesItsFirstRowBehind) {
  host.keep_snapshots = true;
  ConsoleState before{}, after{};
  uint64_t elapsed_us = 0;
  run([&] {
    prepare_screen();
    put_cells(1, 1, 80, 25, picture.cells);
    before = console_state();
    uint64_t start = clock_us();
    sink_screen(picture);
    elapsed_us = clock_us() - start;
    after = console_state();
  });
  EXPECT_EQ(elapsed_us, 375000u);
  ASSERT_EQ(host.advances.size(), 25u);
  for (const Advance& w : host.advances) EXPECT_EQ(w.deadline_us - w.from_us, 15000u);
  // After step t, rows 1 .. t - 1 repeat the picture's first row and rows t .. 25 show rows 1 .. 26
  // - t.
  for (int step = 1; step < 25; step++) {
    const pc::VideoState& v = host.snapshots[step];
    for (int row = 1; row <= 25; row++) {
      bool ok =
          row < step ? row_shows(v, row, picture, 1) : row_shows(v, row, picture, row - step + 1);
      EXPECT_TRUE(ok) << "step " << step << " row " << row;
    }
  }
  for (int row = 1; row <= 25; row++) EXPECT_TRUE(row_shows(video(), row, picture, 1)) << row;
  EXPECT_EQ(before, after);
}

TEST_F(KitTest, ShowScreenCoversRowsOneTo23AtOnce) {
  const ScreenImage<23> slide = pattern_image<23>(3);
  ConsoleState before{}, after{};
  uint64_t elapsed_us = 1;
  run([&] {
    prepare_screen();
    before = console_state();
    uint64_t start = clock_us();
    show_screen(slide);
    elapsed_us = clock_us() - start;
    after = console_state();
  });
  EXPECT_EQ(elapsed_us, 0u);
  EXPECT_TRUE(host.advances.empty());
  for (int row = 1; row <= 23; row++) EXPECT_TRUE(row_shows(video(), row, slide, row)) << row;
  // Rows 24 and 25 keep their characters and colours.
  EXPECT_TRUE(row_shows(video(), 24, previous, 24));
  EXPECT_TRUE(row_shows(video(), 25, previous, 25));
  EXPECT_EQ(before, after);
}

TEST_F(KitTest, LoadFontReplacesEveryGlyphAndNothingElse) {
  static uint8_t font[4096];
  for (int i = 0; i < 4096; i++) font[i] = (uint8_t)(i * 37 + 11);
  ConsoleState before{}, after{};
  run([&] {
    prepare_screen();
    before = console_state();
    load_font(font);
    after = console_state();
  });
  EXPECT_TRUE(video().user_font);
  for (int glyph = 0; glyph < 256; glyph++) {
    ASSERT_EQ(std::memcmp(&video().font[glyph * 32], &font[glyph * 16], 16), 0) << glyph;
  }
  for (int row = 1; row <= 25; row++) EXPECT_TRUE(row_shows(video(), row, previous, row)) << row;
  EXPECT_EQ(before, after);
}

TEST_F(KitTest, SetTextModeResetsScreenFontPaletteAndCursor) {
  static uint8_t font[4096];
  std::memset(font, 0xFF, sizeof font);
  uint8_t attribute_before = 0, attribute_after = 0;
  pc::VideoState fresh;
  run([&] {
    fresh = video();
    prepare_screen();
    load_font(font);
    outp(0x3C8, 7);
    outp(0x3C9, 1);
    outp(0x3C9, 2);
    outp(0x3C9, 3);
    console_hide_cursor();
    attribute_before = console_attribute();
    set_text_mode();
    attribute_after = console_attribute();
  });
  for (int row = 1; row <= 25; row++) {
    for (int col = 1; col <= 80; col++) {
      ASSERT_EQ(ch(col, row), ' ');
      ASSERT_EQ(attr(col, row), 0x07);
    }
  }
  EXPECT_FALSE(video().user_font);
  EXPECT_EQ(video().font, fresh.font);
  EXPECT_EQ(video().dac, fresh.dac);
  EXPECT_EQ(video().cursor_col, 1);
  EXPECT_EQ(video().cursor_row, 1);
  EXPECT_TRUE(video().cursor_visible);
  EXPECT_EQ(video().cursor_start, fresh.cursor_start);
  EXPECT_EQ(video().cursor_end, fresh.cursor_end);
  // The console's colours are the program's, not the adapter's: the mode set keeps them.
  EXPECT_EQ(attribute_after, attribute_before);
}

}  // namespace
}  // namespace kit_test
