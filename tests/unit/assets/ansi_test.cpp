// SPDX-License-Identifier: GPL-2.0-or-later
// ansi_test.cpp: the ANSI reader's colours, cursor moves, wrap, SAUCE and errors; the writer's
// round trip; a bounded random run that must give cells or errors only.
#include <random>
#include <string>
#include <vector>

#include "tests/unit/assets/test_util.h"
#include "tools/assetlib/ansi_reader.h"
#include "tools/assetlib/ansi_writer.h"

namespace {

using assets::parse_ansi;
using assets_test::bytes;
using assets_test::expect_error;
using assets_test::fixture;

struct CellCase {
  const char* input;
  int row, column;  // 0-based
  uint8_t ch, attr;
};

TEST(AnsiReader, ColoursAndCellsLandWhereExpected) {
  const CellCase cases[] = {
      {"A", 0, 0, 'A', 0x07},
      {"\x1b[1;31mA", 0, 0, 'A', 0x0C},   // bold red: bright red foreground
      {"\x1b[34;47mA", 0, 0, 'A', 0x71},  // blue on light grey
      {"\x1b[1;33;44m\x1b[22mA", 0, 0, 'A', 0x16},
      {"\x1b[31;42m\x1b[39;49mA", 0, 0, 'A', 0x07},
      {"\x1b[1;36;41m\x1b[mA", 0, 0, 'A', 0x07},  // empty SGR resets
      {"\x1b[7;34mA", 0, 0, 'A', 0x10},           // reverse: black on blue
      {"\x1b[7m\x1b[27;32mA", 0, 0, 'A', 0x02},
      {"\x1b[5;41mA\x1b[25mB", 0, 1, 'B', 0x47},
      {"ab\rc", 0, 0, 'c', 0x07},
      {"ab\nc", 1, 0, 'c', 0x07},             // LF also returns to column 1
      {"\x1b[44m\x1b[2J", 3, 79, ' ', 0x17},  // clear fills with the current colours
      {"abcdef\x1b[1;3H\x1b[41m\x1b[K", 0, 5, ' ', 0x47},
      {"abcdef\x1b[1;3H\x1b[K", 0, 1, 'b', 0x07},
      {"\x1b[3C\x1b[9DA", 0, 0, 'A', 0x07},  // moves stop at the edges
      {"\x1b[99CA", 0, 79, 'A', 0x07},
      {"\x1b[99BA", 3, 0, 'A', 0x07},
      {"\x1b[?7h\x1b[?33lA", 0, 0, 'A', 0x07},
      {"\xdb\x01", 0, 1, 0x01, 0x07},  // CP437 bytes are glyphs, even 1
      {"x\x1a\x1b[31mjunk after the end byte", 0, 1, ' ', 0x07},
      {"", 2, 2, ' ', 0x07},  // unwritten cells: blank, grey on black
  };
  for (const CellCase& c : cases) {
    const auto pic = parse_ansi(bytes(c.input), 4, "case");
    EXPECT_EQ(pic.screen.ch(c.row, c.column), c.ch) << c.input;
    EXPECT_EQ(pic.screen.attr(c.row, c.column), c.attr) << c.input;
  }
}

TEST(AnsiReader, CursorMovesWithDefaultsAndSavedPosition) {
  const auto pic = parse_ansi(assets::read_file(fixture("cursor.ans")), 4, "cursor.ans");
  const struct {
    int row, column;
    char ch;
  } expected[] = {{2, 9, 'A'}, {2, 10, 'D'}, {1, 4, 'C'}, {1, 11, 'E'}, {3, 12, 'F'},
                  {3, 8, 'G'}, {3, 10, 'H'}, {0, 0, 'I'}, {0, 2, 'J'},  {0, 1, ' '}};
  for (const auto& e : expected) EXPECT_EQ(pic.screen.ch(e.row, e.column), e.ch) << e.ch;
}

TEST(AnsiReader, WrapIsDeferredPastColumn80) {
  const auto pic = parse_ansi(assets::read_file(fixture("wrap.ans")), 3, "wrap.ans");
  EXPECT_EQ(pic.screen.ch(0, 78), 'x');
  EXPECT_EQ(pic.screen.ch(0, 79), 'z');
  EXPECT_EQ(pic.screen.ch(1, 0), '+');  // the character after column 80 starts the next row
  EXPECT_EQ(pic.screen.ch(1, 1), ' ');
  EXPECT_EQ(pic.rows_drawn, 2);  // CR LF right after column 80 added no row
}

TEST(AnsiReader, SauceGivesIceColoursAndIsNotDrawn) {
  const auto ice = parse_ansi(assets::read_file(fixture("ice.ans")), 4, "ice.ans");
  ASSERT_TRUE(ice.sauce.has_value());
  EXPECT_TRUE(ice.screen.ice);
  EXPECT_EQ(ice.sauce->tinfo[0], 80);
  EXPECT_EQ(ice.sauce->tinfo[1], 4);
  EXPECT_EQ(ice.sauce->comments, 1);
  EXPECT_EQ(ice.screen.attr(0, 0), 0x96);  // bit 7: a bright background under iCE colours
  EXPECT_EQ(ice.screen.attr(0, 1), 0x16);
  EXPECT_EQ(ice.screen.ch(0, 2), ' ');  // neither the comment nor the record is drawn
  EXPECT_EQ(ice.rows_drawn, 1);

  const auto blink = parse_ansi(assets::read_file(fixture("blink.ans")), 4, "blink.ans");
  EXPECT_FALSE(blink.screen.ice);
  EXPECT_EQ(blink.screen.attr(1, 2), 0x87);
}

TEST(AnsiReader, BrokenInputFailsAtItsLineAndColumn) {
  const struct {
    const char* file;
    int rows, line, column;
    const char* text;
  } cases[] = {
      {"bad_escape.ans", 4, 2, 3, "unsupported escape sequence ESC[3q"},
      {"bad_colour.ans", 4, 3, 1, "unsupported colour code 38"},
      {"too_tall.ans", 4, 5, 1, "taller than 4 rows"},
      {"tab.ans", 4, 1, 2, "control byte 9"},
  };
  for (const auto& c : cases)
    expect_error([&] { parse_ansi(assets::read_file(fixture(c.file)), c.rows, c.file); }, c.line,
                 c.column, c.text);

  const struct {
    const char* input;
    int line, column;
    const char* text;
  } inline_cases[] = {
      {"ab\x1b", 1, 3, "ESC must be followed"}, {"\x1bX", 1, 1, "ESC must be followed"},
      {"a\r\n\x1b[12", 2, 1, "unfinished"},     {"\x1b[1K", 1, 1, "only ESC[K"},
      {"\x1b[J", 1, 1, "only ESC[2J"},          {"\x1b[?25h", 1, 1, "unsupported escape sequence"},
  };
  for (const auto& c : inline_cases)
    expect_error([&] { parse_ansi(bytes(c.input), 4, "inline"); }, c.line, c.column, c.text);
}

TEST(AnsiReader, SauceSizeThatDoesNotFitFails) {
  auto data = assets::read_file(fixture("ice.ans"));
  data[data.size() - 128 + 96] = 132;  // TInfo1: 132 columns
  expect_error([&] { parse_ansi(data, 4, "wide"); }, 0, 0, "132 columns");
  data = assets::read_file(fixture("ice.ans"));
  expect_error([&] { parse_ansi(data, 3, "short"); }, 0, 0, "4 rows");
}

TEST(AnsiWriter, RoundTripsEveryWritableCell) {
  std::mt19937 random(7);
  for (int round = 0; round < 20; ++round) {
    assets::Screen screen(5);
    for (size_t i = 0; i < screen.cells.size(); i += 2) {
      uint8_t ch = 0;
      do ch = uint8_t(random());
      while (ch == 7 || ch == 8 || ch == 9 || ch == 10 || ch == 13 || ch == 26 || ch == 27);
      screen.cells[i] = round % 2 ? ch : uint8_t(' ');  // every other round mostly blanks
      screen.cells[i + 1] = uint8_t(random() % 4 == 0 ? 0x07 : random());
    }
    screen.ice = round % 3 == 0;
    const auto back = parse_ansi(assets::write_ansi(screen, {}, "out"), 5, "out");
    EXPECT_EQ(back.screen.cells, screen.cells);
    EXPECT_EQ(back.screen.ice, screen.ice);
    EXPECT_EQ(back.sauce->tinfo[1], 5);
  }
}

// The cells a reader sees that wraps to the next row as soon as the 80th column is written:
// only SGR sequences, CR, LF and glyphs occur in the writer's output.
std::vector<uint8_t> chars_wrapping_at_once(const assets::Bytes& data, int rows) {
  std::vector<uint8_t> chars(size_t(rows) * 80, assets::kUnwrittenChar);
  int row = 0, col = 0;
  for (size_t i = 0; i < data.size() && data[i] != 0x1A; ++i) {
    if (data[i] == 0x1B) {
      while (data[i] != 'm') ++i;
      continue;
    }
    if (data[i] == '\r') {
      col = 0;
      continue;
    }
    if (data[i] == '\n') {
      ++row;
      col = 0;
      continue;
    }
    if (row >= rows) {
      ADD_FAILURE() << "a glyph below the picture, byte " << i;
      break;
    }
    chars[size_t(row * 80 + col)] = data[i];
    if (++col == 80) {
      ++row;
      col = 0;
    }
  }
  return chars;
}

TEST(AnsiWriter, FullRowsReadTheSameWhereverTheReaderWraps) {
  // Row patterns: 'F' full to column 80, 'E' empty, 'P' a few cells.
  for (const std::string layout : {"FP", "FE", "FEF", "FFF", "EFFE", "PFFP", "FEEF"}) {
    assets::Screen screen(int(layout.size()));
    for (size_t r = 0; r < layout.size(); ++r) {
      const int cells = layout[r] == 'F' ? 80 : layout[r] == 'P' ? 5 : 0;
      for (int c = 0; c < cells; ++c) {
        screen.ch(int(r), c) = uint8_t('a' + r);
        screen.attr(int(r), c) = uint8_t(c % 2 ? 0x1F : 0x07);
      }
    }
    const auto data = assets::write_ansi(screen, {}, "out");
    EXPECT_EQ(parse_ansi(data, screen.rows, "out").screen.cells, screen.cells) << layout;
    std::vector<uint8_t> chars;
    for (size_t i = 0; i < screen.cells.size(); i += 2) chars.push_back(screen.cells[i]);
    EXPECT_EQ(chars_wrapping_at_once(data, screen.rows), chars) << layout;
  }
}

TEST(AnsiWriter, RefusesCharactersAnAnsiFileCannotCarry) {
  assets::Screen screen(2);
  screen.ch(1, 6) = 0x1B;
  expect_error([&] { assets::write_ansi(screen, {}, "out"); }, 2, 7, "cannot be written");
}

// Random byte strings biased towards escape sequences: the reader gives cells or an error,
// never a crash or a hang.
TEST(AnsiReader, RandomInputGivesCellsOrErrors) {
  std::mt19937 random(20261222);
  const std::string pieces[] = {"\x1b[", ";", "1",    "5",    "99",      "m", "H",  "A",
                                "B",     "C", "D",    "s",    "u",       "K", "2J", "\r",
                                "\n",    "x", "\xdb", "\x1a", "SAUCE00", "?", "7h", "\x1b"};
  int errors = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string input;
    const int n = int(random() % 40);
    for (int k = 0; k < n; ++k)
      input +=
          random() % 5 == 0 ? std::string(1, char(random())) : pieces[random() % std::size(pieces)];
    try {
      const auto pic = parse_ansi(bytes(input), 3, "random");
      ASSERT_EQ(pic.screen.cells.size(), 3u * 160u);
      ASSERT_LE(pic.rows_drawn, 3);
    } catch (const assets::AssetError& e) {
      ++errors;
      ASSERT_TRUE(e.line() >= 1 || e.message().find("SAUCE") != std::string::npos) << e.what();
    }
  }
  EXPECT_GT(errors, 0);  // the mix does reach the error paths
}

}  // namespace
