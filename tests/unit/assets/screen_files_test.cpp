// SPDX-License-Identifier: GPL-2.0-or-later
// screen_files_test.cpp: raw .bin screens read and written, and the reader chosen by extension.
#include <algorithm>

#include "tests/unit/assets/test_util.h"
#include "tools/assetlib/bin_screen.h"
#include "tools/assetlib/picture_file.h"
#include "tools/sauce/sauce.h"

namespace {

using assets_test::expect_error;
using assets_test::fixture;

// Bytes are checked against the parsed screen, then the screen goes out with a record and comes
// back, so reader and writer are held to the same layout.
TEST(BinScreen, RoundTripIsExactAndKeepsTheRecord) {
  const auto data = assets::read_file(fixture("two_rows.bin"));
  auto screen = assets::parse_bin(data, 2, "two_rows.bin");
  // Cells are pairs of character and attribute, 80 to a row, so row 1, column 3 starts at byte (80
  // + 3) * 2 = 166.
  EXPECT_EQ(screen.ch(1, 3), data[166]);
  EXPECT_EQ(screen.attr(1, 3), data[167]);
  screen.ice = true;
  sauce::Record meta;
  meta.title = "tHE zORB";
  meta.author = "amber sickle";
  meta.group = "Kelvra";
  meta.date = "19961222";
  meta.font = "IBM VGA";
  meta.flags = sauce::kLetterSpacing9;
  const auto written = assets::write_bin(screen, meta);
  // This must stop the test on failure, since the comparison below reads data.size() bytes from
  // written.
  ASSERT_GE(written.size(), data.size());
  EXPECT_TRUE(std::equal(data.begin(), data.end(), written.begin()))
      << "the cells come first, unchanged";
  const auto back = assets::parse_bin(written, 2, "back.bin");
  EXPECT_EQ(back.cells, screen.cells);
  EXPECT_TRUE(back.ice);
  const auto record = sauce::decode_trailer(written);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->title, "tHE zORB");
  EXPECT_EQ(record->author, "amber sickle");
  EXPECT_EQ(record->group, "Kelvra");
  EXPECT_EQ(record->date, "19961222");
  EXPECT_EQ(record->font, "IBM VGA");
  // The record passed in holds only the letter spacing; bit 0x01 comes from screen.ice.
  EXPECT_EQ(record->flags, sauce::kLetterSpacing9 | 0x01);
  EXPECT_EQ(record->data_type, 5) << "binary text";
  EXPECT_EQ(record->file_type, 40) << "half the width";
  // The size counts the cells alone, without the trailer that follows them.
  EXPECT_EQ(record->file_size, data.size());
}

TEST(BinScreen, ShortFileLeavesUnwrittenRowsAndSauceIsLeftOut) {
  auto data = assets::read_file(fixture("two_rows.bin"));
  sauce::Record record;
  record.flags = 1;
  const auto trailer = sauce::encode_trailer(record);
  data.insert(data.end(), trailer.begin(), trailer.end());
  // Two rows fill 2 * 80 * 2 = 320 bytes, so the last stored cell is at 318 and the trailer starts
  // at 320. Were the trailer taken for cells, row 2 would hold its bytes and not the unwritten
  // cell.
  const auto screen = assets::parse_bin(data, 4, "with_sauce.bin");
  EXPECT_TRUE(screen.ice);
  EXPECT_EQ(screen.ch(1, 79), data[318]);
  EXPECT_EQ(screen.ch(2, 0), assets::kUnwrittenChar);
  EXPECT_EQ(screen.attr(3, 79), assets::kUnwrittenAttr);
}

TEST(BinScreen, BrokenSizesFailWithTheRowAndColumn) {
  // Positions count from 1: with one row allowed, the first cell too many is 2:1. Errors about the
  // file as a whole carry 0:0.
  expect_error([] { assets::read_picture(fixture("odd_size.bin"), 4); }, 2, 6, "whole rows");
  expect_error([] { assets::read_picture(fixture("two_rows.bin"), 1); }, 2, 1, "at most 1 fit");
  expect_error([] { assets::read_picture(fixture("sheet.txt"), 1); }, 0, 0, ".ans or a .bin");
  expect_error([] { assets::read_picture(fixture("missing.ans"), 1); }, 0, 0, "cannot open");
}

}  // namespace
