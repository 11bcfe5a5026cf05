// SPDX-License-Identifier: GPL-2.0-or-later
// texts_test.cpp: the marquee, advertisement and banner shapes, and the board's details.
#include "tests/unit/assets/test_util.h"
#include "tools/assetlib/text_assets.h"

namespace {

using assets::Bytes;
using assets_test::bytes;
using assets_test::expect_error;

// A line end closes a line and opens no new one, so "a\n\n" is "a" and an empty line, while an
// empty file still counts as one line.
TEST(Texts, LinesEndWithLfOrCrLfAndTheLastEndIsOptional) {
  const struct {
    const char* text;
    size_t lines;
  } cases[] = {{"a", 1},          {"a\n", 1},   {"a\r\n", 1}, {"a\nb", 2},
               {"a\r\nb\r\n", 2}, {"a\n\n", 2}, {"", 1}};
  for (const auto& c : cases)
    EXPECT_EQ(assets::text_lines(bytes(c.text)).size(), c.lines) << c.text;
}

TEST(Texts, SingleLineTextLengthAndRepertoire) {
  EXPECT_EQ(assets::single_line_text(bytes("hello\r\n"), "t", 5, 32, 126), bytes("hello"));
  // A wrong length is reported where the text departs from it: "hell" at column 5, just past its
  // end, and "hello!" at column 6, its first extra character.
  const struct {
    std::string text;
    int length, highest, line, column;
    const char* message;
  } cases[] = {
      {"hell", 5, 126, 1, 5, "exactly 5 characters; it has 4"},
      {"hello!", 5, 126, 1, 6, "exactly 5 characters; it has 6"},
      {"he\tlo", 5, 126, 1, 3, "control character 9"},
      {"he\xDBlo", 5, 126, 1, 3, "character 219"},
      {"he\x7Flo", 5, 126, 1, 3, "character 127"},
      {"one\ntwo", 3, 126, 2, 1, "one line"},
  };
  for (const auto& c : cases)
    expect_error([&] { assets::single_line_text(bytes(c.text), "t", c.length, 32, c.highest); },
                 c.line, c.column, c.message);
  // The same bytes failed above with 126 as the highest character; 219 passes once the limit is
  // 255.
  EXPECT_NO_THROW(assets::single_line_text(bytes("he\xDBlo"), "t", 5, 32, 255));
}

TEST(Texts, BannerWidthsCharactersAndTrailingBlanks) {
  const std::vector<int> widths = {3, 5, 1};
  const std::vector<uint8_t> blocks = {0xDB, 0xB0};
  // The second line begins with a blank and still passes, as only a blank at the end is refused.
  // Its letters and dash are accepted because the flag is true.
  EXPECT_EQ(
      assets::banner_text(bytes("\xDB\xDB\xDB\r\n a-\xB0Z\r\nx\r\n"), "b", widths, true, blocks)
          .size(),
      3u);
  // Each case breaks one rule and keeps the others, so the message shows which check fired. In the
  // third, four blocks and a blank make the full width of 5, leaving only the trailing blank to
  // object to. A missing line is reported at the place it would have had, 3:1.
  const struct {
    std::string text;
    int line, column;
    const char* message;
  } cases[] = {
      {"\xDB\xDB\n\xDB\xDB\xDB\xDB\xDB\nx", 1, 3, "3 characters wide; it is 2"},
      {"\xDB\xDB\xDB\n\xDB\xDB\xDB\xDB\xDB\xDB\nx", 2, 6, "5 characters wide; it is 6"},
      {"\xDB\xDB\xDB\n\xDB\xDB\xDB\xDB \nx", 2, 5, "ends with a blank"},
      {"\xDB\xB1\xDB\n\xDB\xDB\xDB\xDB\xDB\nx", 1, 2, "character 177"},
      {"\xDB\xDB\xDB\n\xDB\xDB\xDB\xDB\xDB", 3, 1, "must have 3 lines; it has 2"},
  };
  for (const auto& c : cases)
    expect_error([&] { assets::banner_text(bytes(c.text), "b", widths, true, blocks); }, c.line,
                 c.column, c.message);
  // All three widths are right here, so with the flag false the letter itself is what fails, at
  // the first character.
  expect_error([&] { assets::banner_text(bytes("abc\nabcde\nx"), "b", widths, false, blocks); }, 1,
               1, "character 97");
}

TEST(Texts, BoardPhoneInBothForms) {
  // The blanks around the number and the line end are dropped before the digits are counted.
  const auto b = assets::board_details(bytes(" 3135550142 \n"), "board.txt");
  EXPECT_EQ(b.phone, "3135550142");
  EXPECT_EQ(b.phone_dotted, "313.555.0142");
  EXPECT_EQ(b.phone_dashed, "313-555-0142");
  // A wrong count of digits is reported at the start of the line, but a stray character at its own
  // column: the dash in "313-5550142" is at 4.
  const struct {
    const char* text;
    int line, column;
    const char* message;
  } cases[] = {
      {"313555014", 1, 1, "ten digits; it has 9"},
      {"313-5550142", 1, 4, "digits only"},
      {"3135550142\n1", 2, 1, "one line"},
  };
  for (const auto& c : cases)
    expect_error([&] { assets::board_details(bytes(c.text), "board.txt"); }, c.line, c.column,
                 c.message);
}

}  // namespace
