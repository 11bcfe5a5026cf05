// SPDX-License-Identifier: GPL-2.0-or-later
// cp437_test.cpp: the code page 437 table and the UTF-8 conversion with its error positions.
#include "tools/assetlib/cp437.h"

#include "tests/unit/assets/test_util.h"

namespace {

using assets_test::expect_error;

TEST(Cp437, TableSpotChecksBothWays) {
  const struct {
    uint8_t byte;
    char32_t unicode;
  } cases[] = {
      {0x01, 0x263A}, {0x0F, 0x263C}, {0x1F, 0x25BC}, {'A', 'A'},     {0x7F, 0x2302},
      {0x80, 0x00C7}, {0x9E, 0x20A7}, {0xB0, 0x2591}, {0xB2, 0x2593}, {0xC4, 0x2500},
      {0xCE, 0x256C}, {0xDB, 0x2588}, {0xDC, 0x2584}, {0xDD, 0x258C}, {0xDE, 0x2590},
      {0xDF, 0x2580}, {0xE1, 0x00DF}, {0xE6, 0x00B5}, {0xF9, 0x2219}, {0xFA, 0x00B7},
      {0xFE, 0x25A0}, {0xFF, 0x00A0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(assets::cp437_to_unicode(c.byte), c.unicode) << int(c.byte);
    EXPECT_EQ(assets::unicode_to_cp437(c.unicode), c.byte) << int(c.byte);
  }
  for (int b = 0; b < 256; ++b)  // the table is one to one
    EXPECT_EQ(assets::unicode_to_cp437(assets::cp437_to_unicode(uint8_t(b))), b);
  EXPECT_EQ(assets::unicode_to_cp437(0x03B2), 0xE1);           // beta for sharp s
  EXPECT_FALSE(assets::unicode_to_cp437(0x20AC).has_value());  // the euro sign has none
}

TEST(Cp437, Utf8TextBecomesCp437AndBack) {
  const std::string text = "\xEF\xBB\xBF\xE2\x96\x88\xE2\x96\x91 k\xC3\xA9lvra\n\xC2\xA0";
  const assets::Bytes expected = {0xDB, 0xB0, ' ', 'k', 0x82, 'l', 'v', 'r', 'a', '\n', 0xFF};
  EXPECT_EQ(assets::utf8_to_cp437(text, "t"), expected);
  // Shown as glyphs, the line end is the inverse circle of byte 10.
  EXPECT_EQ(assets::cp437_to_utf8(expected),
            "\xE2\x96\x88\xE2\x96\x91 k\xC3\xA9lvra\xE2\x97\x99\xC2\xA0");
}

TEST(Cp437, UnmappableAndBrokenUtf8FailAtLineAndColumn) {
  const struct {
    const char* text;
    int line, column;
    const char* message;
  } cases[] = {
      {"ab\ncd\xE2\x82\xAC", 2, 3, "U+20AC"},
      {"\xE2\x96\x88\xE2\x96\x88x\xF0\x9F\x98\x80", 1, 4, "U+1F600"},
      {"a\xC3", 1, 2, "broken UTF-8"},
      {"a\xC3(", 1, 2, "broken UTF-8"},
      {"\n\n\xC0\x80", 3, 1, "broken UTF-8"},  // overlong
      {"\xED\xA0\x80", 1, 1, "broken UTF-8"},  // surrogate
      {"\xFF", 1, 1, "broken UTF-8"},
  };
  for (const auto& c : cases)
    expect_error([&] { assets::utf8_to_cp437(c.text, "t"); }, c.line, c.column, c.message);
}

}  // namespace
