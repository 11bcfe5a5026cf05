// SPDX-License-Identifier: GPL-2.0-or-later
// layout_test.cpp: the picture layout rules, parsed from their text and checked on cells.
#include "tests/unit/assets/test_util.h"
#include "tools/assetlib/layout_rules.h"

namespace {

using assets::Screen;
using assets_test::expect_error;

std::vector<assets::AssetError> check(const Screen& s, const std::string& rule) {
  const std::vector<assets::Variable> vars = {{"phone", "555.0142"}};
  return assets::check_layout(s, {assets::parse_layout_rule(rule, "rules.txt", 7, vars, s.rows)},
                              "pic.ans", "rules.txt");
}

// Takes rows and columns counted from 1, as the rules do, and converts them to the Screen's count
// from 0. The default attribute is grey on black.
void put(Screen& s, int row, int column, const std::string& text, uint8_t attr = 0x07) {
  for (size_t i = 0; i < text.size(); ++i) {
    s.ch(row - 1, column - 1 + int(i)) = uint8_t(text[i]);
    s.attr(row - 1, column - 1 + int(i)) = attr;
  }
}

TEST(Layout, RulesPassAndFailAtTheFirstOffendingCell) {
  Screen chat(25);
  // Seventeen characters in columns 2-18, so the name's final "l" is in column 15, where the
  // misspelt "GreyMarsha1" case must fail with character 108.
  put(chat, 19, 2, "-[ GreyMarshal ]-", 0x1F);
  put(chat, 19, 52, "[", 0x09);
  put(chat, 19, 73, "]", 0x09);
  put(chat, 14, 1, "\xDB\xDB", 0x09);
  // These indexes count from 0: the cells are rows 17 and 18, column 10, inside the area the first
  // rule wants blank.
  chat.ch(16, 9) = 0;  // empty glyphs count as blank
  chat.ch(17, 9) = 255;
  put(chat, 122, 1, "", 0);
  // Row 0 stands for a rule that passes. The fill rule fails first at row 14, so the rows above,
  // never drawn on, must already hold character 32 with attribute 7.
  const struct {
    std::string rule;
    int row, column;
    const char* message;
  } cases[] = {
      {"blank rows 15-18 columns 5-73", 0, 0, ""},
      {"blank rows 14-18 columns 1-73", 14, 1, "blank on a black background"},
      {"blank row 19 columns 54-71", 0, 0, ""},
      {"blank row 19", 19, 2, "found character 45"},
      {"text row 19 column 52 \"[\"", 0, 0, ""},
      {"text row 19 column 73 \"]\"", 0, 0, ""},
      {"text row 19 column 72 \"]\"", 19, 72, "must hold the text \"]\""},
      {"text row 19 column 3 \"[ GreyMarsha1\"", 19, 15, "found character 108"},
      {"contains rows 18-19 \"GreyMarshal\"", 0, 0, ""},
      {"contains rows 20-25 \"GreyMarshal\" \"$phone\"", 20, 1,
       "must contain \"GreyMarshal\" or \"555.0142\""},
      {"space outside rows 14-19 columns 1-73", 0, 0, ""},
      {"space outside rows 15-19 columns 1-80", 14, 1, "outside the picture's area"},
      {"fill char 32 attr 7", 14, 1, "character 32 with attribute 7"},
  };
  for (const auto& c : cases) {
    const auto errors = check(chat, c.rule);
    if (c.row == 0) {
      EXPECT_TRUE(errors.empty()) << c.rule << ": " << (errors.empty() ? "" : errors[0].what());
      continue;
    }
    // One error per broken rule, however many cells offend; errors[0] below relies on there being
    // one.
    ASSERT_EQ(errors.size(), 1u) << c.rule;
    EXPECT_EQ(errors[0].file(), "pic.ans");
    EXPECT_EQ(errors[0].line(), c.row) << c.rule;
    EXPECT_EQ(errors[0].column(), c.column) << c.rule;
    EXPECT_NE(errors[0].message().find(c.message), std::string::npos) << errors[0].what();
    EXPECT_NE(errors[0].message().find("rules.txt:7"), std::string::npos) << errors[0].what();
  }
}

TEST(Layout, BackgroundMattersAndBlinkIsAlwaysRejected) {
  Screen s(3);
  put(s, 2, 5, " ", 0x10);  // a blank on blue is not blank
  const auto blue = check(s, "blank rows 1-3");
  ASSERT_EQ(blue.size(), 1u);
  EXPECT_EQ(blue[0].column(), 5);
  Screen b(3);
  // 0x87 is attribute 7 plus the blink bit 0x80. The cell is in row 3, outside the rule's rows
  // 1-2, so the blink check must cover the whole picture.
  put(b, 3, 80, "x", 0x87);
  const auto blink = check(b, "blank rows 1-2");
  ASSERT_EQ(blink.size(), 1u);
  EXPECT_EQ(blink[0].line(), 3);
  EXPECT_EQ(blink[0].column(), 80);
  EXPECT_NE(blink[0].message().find("blink bit"), std::string::npos);
}

TEST(Layout, BrokenRuleLinesFailAtTheirColumn) {
  const struct {
    const char* rule;
    int column;
    const char* message;
  } cases[] = {
      {"blank rows 3-30", 12, "1-25"},
      {"blank rows 9-3", 12, "runs backwards"},
      {"blank columns 3", 7, "expected 'rows'"},
      {"blank rows 1 columns 0-4", 22, "1-80"},
      {"text row 1 column 79 \"abc\"", 1, "past column 80"},
      {"text row 1 column 3 abc", 21, "quoted text"},
      {"text row 1 column 3 \"abc", 21, "unterminated"},
      {"contains rows 1-2 \"$nope\"", 20, "unknown variable $nope"},
      {"fill char 32 attr 300", 19, "0-255"},
      {"space inside rows 1-2 columns 1-3", 7, "expected 'outside'"},
      {"frame rows 1-2", 1, "unknown rule"},
      {"blank rows 1-2 columns 1-3 extra", 28, "unexpected 'extra'"},
  };
  for (const auto& c : cases)
    expect_error([&] { assets::parse_layout_rule(c.rule, "rules.txt", 4, {}, 25); }, 4, c.column,
                 c.message);
}

}  // namespace
