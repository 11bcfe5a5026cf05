// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/console_test.cpp: console output, colours, clearing and the text memory.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/machine/test_machine.h"

namespace pc_test {
namespace {

// Runs small programs on an emulated machine through run() and then inspects what they left
// behind: the cells, the cursor, the trace and the video generation. Columns and rows count from
// 1, and a cell reads back as a pair of character and attribute. The screen, the cursor and the
// text memory belong to the machine and outlive one run, so a test can prepare them in a first run
// and look at their effect in a second.
class ConsoleTest : public ::testing::Test, public MachineFixture {};

struct Cell {
  int col, row;
  uint8_t ch;
  uint8_t attribute;
};

// One row of the table below: the cursor is put at col, row, the text is written, and the cursor
// must end at end_col, end_row.
struct ControlCase {
  const char* what;
  int col, row;
  std::string text;
  int end_col, end_row;
  // Spot checks only: cells not listed are not compared, and an empty list checks the cursor
  // alone.
  std::vector<Cell> cells;
};

// Lets the test framework print a failing case by its name instead of by its raw bytes.
inline std::ostream& operator<<(std::ostream& os, const ControlCase& c) { return os << c.what; }

class ControlCodeTest : public ConsoleTest, public ::testing::WithParamInterface<ControlCase> {};

// Written in colour 0x1E over a blank screen of colour 7.
TEST_P(ControlCodeTest, MovesTheCursorAndDrawsAsTheConsoleDoes) {
  const ControlCase c = GetParam();
  run([&] {
    // Colour 14 and background 1 combine to 1 * 16 + 14 = 0x1E. A cell that was drawn shows 0x1E,
    // while one the cursor merely passed still shows 0x07.
    console_set_color(14);
    console_set_background(1);
    console_goto(c.col, c.row);
    // Goes through the string's own length, so a zero byte inside the text is sent too. The cast
    // keeps codes above 127 from turning negative where char is signed.
    for (char ch : c.text) console_put_char(static_cast<uint8_t>(ch));
  });
  EXPECT_EQ(video().cursor_col, c.end_col) << c.what;
  EXPECT_EQ(video().cursor_row, c.end_row) << c.what;
  for (const Cell& e : c.cells)
    EXPECT_EQ(cell(e.col, e.row), (std::pair<uint8_t, uint8_t>{e.ch, e.attribute}))
        << c.what << " at " << e.col << "," << e.row;
}

// The wrap case starts at column 79: X and Y fill 79 and 80, Z lands on column 1 of row 2, and the
// cursor ends at 2, 2. The last case gives its length of 3 explicitly, since a string built from
// the bare literal would stop at the zero byte.
INSTANTIATE_TEST_SUITE_P(
    Codes, ControlCodeTest,
    ::testing::Values(
        ControlCase{"plain text", 1, 1, "AB", 3, 1, {{1, 1, 'A', 0x1E}, {2, 1, 'B', 0x1E}}},
        ControlCase{"bell stays", 5, 5, "\a", 5, 5, {{5, 5, ' ', 0x07}}},
        ControlCase{"backspace", 5, 3, "\b", 4, 3, {{4, 3, ' ', 0x07}, {5, 3, ' ', 0x07}}},
        ControlCase{"backspace at column 1", 1, 3, "\b\b", 1, 3, {{1, 3, ' ', 0x07}}},
        ControlCase{"line feed keeps the column", 7, 2, "\n", 7, 3, {{7, 2, ' ', 0x07}}},
        ControlCase{"carriage return", 7, 2, "\r", 1, 2, {}},
        ControlCase{"backspace then overwrite", 1, 1, "ab\bc", 3, 1, {{2, 1, 'c', 0x1E}}},
        ControlCase{"wrap past column 80",
                    79,
                    1,
                    "XYZ",
                    2,
                    2,
                    {{79, 1, 'X', 0x1E}, {80, 1, 'Y', 0x1E}, {1, 2, 'Z', 0x1E}}},
        ControlCase{"tab, escape and zero are glyphs",
                    1,
                    1,
                    std::string("\t\x1b\0", 3),
                    4,
                    1,
                    {{1, 1, 9, 0x1E}, {2, 1, 27, 0x1E}, {3, 1, 0, 0x1E}}}));

TEST_F(ConsoleTest, TheBellRingsWithoutTakingTime) {
  // Starts at 1 so that the expected 0 can only come from the clock read inside the program.
  uint64_t after = 1;
  run([&] {
    console_put_char(7);
    after = clock_us();
  });
  EXPECT_EQ(after, 0u);
  EXPECT_EQ(trace.named("bell").size(), 1u);
}

// Past the bottom row the screen scrolls up; the new row is blank in the current colours.
TEST_F(ConsoleTest, ScrollsAtTheBottomByLineFeedAndByWrap) {
  run([] {
    console_goto(1, 1);
    console_write("top");
    console_goto(1, 25);
    console_write("bottom");
    // Changed after both texts are written, so 0x27 (background 2, colour 7) marks just the cells
    // filled or drawn from here on.
    console_set_background(2);
    console_put_char('\n');  // row 25 moves up to 24
    console_goto(80, 25);
    console_put_char('Q');  // wraps: scrolls again, Q ends on row 24
  });
  // The text began on row 25 and has moved up twice, once for the line feed and once for the wrap
  // after Q.
  EXPECT_EQ(row_text(23, 1, 6), "bottom");
  EXPECT_EQ(row_text(1, 1, 3), "   ") << "the top row scrolled away";
  EXPECT_EQ(cell(80, 24), (std::pair<uint8_t, uint8_t>{'Q', 0x27}));
  EXPECT_EQ(cell(1, 25), (std::pair<uint8_t, uint8_t>{' ', 0x27}));
  EXPECT_EQ(cell(80, 25), (std::pair<uint8_t, uint8_t>{' ', 0x27}));
  EXPECT_EQ(video().cursor_col, 1);
  EXPECT_EQ(video().cursor_row, 25);
}

TEST_F(ConsoleTest, ScrollsAtRow60InTheTallMode) {
  run([] {
    bios_set_video_mode(0x26);
    console_goto(1, 60);
    // The line feed on row 60 scrolls "last" up to row 59 and leaves the cursor on row 60. A limit
    // of 25 rows would not give this result.
    console_write("last\r\n");
  });
  EXPECT_EQ(row_text(59, 1, 4), "last");
  EXPECT_EQ(video().cursor_row, 60);
}

// The cell under the cursor at start gives the colours, without its blink bit.
TEST_F(ConsoleTest, StartColoursComeFromTheCellUnderTheCursor) {
  run([] {
    console_goto(5, 3);
    // Each cell takes two bytes, character then attribute, in rows of 80. Column 5 of row 3 is
    // cell 2 * 80 + 4 = 164, so its attribute is byte 329.
    text_memory()[(2 * 80 + 4) * 2 + 1] = 0x80 | 0x3E;
  });
  uint8_t at_start = 0;
  // Needs a second run, because the colours are picked up when a program starts. The cursor still
  // stands on the prepared cell, and 0xBE without its top bit is 0x3E.
  run([&] { at_start = console_attribute(); });
  EXPECT_EQ(at_start, 0x3E);
}

TEST_F(ConsoleTest, ColourCallsChangeOnlyTheirHalfOfTheAttribute) {
  std::vector<uint8_t> seen;
  run([&] {
    seen.push_back(console_attribute());
    console_set_color(12);
    seen.push_back(console_attribute());
    console_set_background(3);
    seen.push_back(console_attribute());
    console_set_color(0x1F);  // only the low four bits count
    seen.push_back(console_attribute());
    console_set_background(9);  // only the low three bits count
    seen.push_back(console_attribute());
  });
  // Step by step: colour 12 gives 0x0C, background 3 gives 0x3C, 0x1F counts as 15 and gives 0x3F,
  // and 9 counts as 1 and gives 0x1F.
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x07, 0x0C, 0x3C, 0x3F, 0x1F}));
}

TEST_F(ConsoleTest, ClearFillsTheModesRowsInTheCurrentColoursAndHomesTheCursor) {
  run([] {
    bios_set_video_mode(0x26);
    console_goto(40, 40);
    console_set_color(15);
    console_set_background(4);
    console_clear();
  });
  // Rows 30 and 60 lie below a 25-row screen, so they show that the clear follows the mode's
  // height. 0x4F is background 4 with colour 15.
  for (int row : {1, 30, 60})
    for (int col : {1, 80}) EXPECT_EQ(cell(col, row), (std::pair<uint8_t, uint8_t>{' ', 0x4F}));
  EXPECT_EQ(video().cursor_col, 1);
  EXPECT_EQ(video().cursor_row, 1);
}

TEST_F(ConsoleTest, GotoKeepsTheCursorOnTheScreen) {
  std::vector<int> seen;
  run([&] {
    // Each coordinate is clamped on its own: 0, 26 becomes 1, 25, and 81, -3 becomes 80, 1.
    console_goto(0, 26);
    seen = {console_col(), console_row()};
    console_goto(81, -3);
    seen.push_back(console_col());
    seen.push_back(console_row());
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 25, 80, 1}));
}

// A 4 x 3 source placed over the bottom-right corner: only its top-left 2 x 2 lands.
TEST_F(ConsoleTest, PutCellsCopiesRowByRowAndClipsAtTheEdges) {
  std::vector<uint8_t> source;
  // Cell i holds the letter 'a' + i and the attribute i, so a copied cell tells which source cell
  // it came from.
  for (uint8_t i = 0; i < 12; ++i) {
    source.push_back(static_cast<uint8_t>('a' + i));
    source.push_back(i);
  }
  run([&] {
    // The source rows keep their full width of 82 - 79 + 1 = 4 cells even when clipped. The second
    // screen row therefore starts at source cell 4, which is 'e', not at cell 2.
    put_cells(79, 24, 82, 26, source.data());
    put_cells(-1, 1, 2, 1, source.data());  // columns -1 and 0 fall off the left
  });
  EXPECT_EQ(cell(79, 24), (std::pair<uint8_t, uint8_t>{'a', 0}));
  EXPECT_EQ(cell(80, 24), (std::pair<uint8_t, uint8_t>{'b', 1}));
  EXPECT_EQ(cell(79, 25), (std::pair<uint8_t, uint8_t>{'e', 4}));
  EXPECT_EQ(cell(80, 25), (std::pair<uint8_t, uint8_t>{'f', 5}));
  EXPECT_EQ(cell(1, 24), (std::pair<uint8_t, uint8_t>{' ', 7})) << "nothing wraps around";
  EXPECT_EQ(cell(1, 1), (std::pair<uint8_t, uint8_t>{'c', 2}));
  EXPECT_EQ(cell(2, 1), (std::pair<uint8_t, uint8_t>{'d', 3}));
}

TEST_F(ConsoleTest, DirectWritesToTextMemoryBumpTheGeneration) {
  const uint64_t before = machine.video_generation();
  EXPECT_EQ(machine.video_generation(), before) << "no change, no bump";
  // Stores straight into the text memory without a console call, so the machine has to notice the
  // change by itself.
  run([] { text_memory()[0] = 'X'; });
  EXPECT_GT(machine.video_generation(), before);
}

}  // namespace
}  // namespace pc_test
