// SPDX-License-Identifier: GPL-2.0-or-later
// menu_test.cpp: the title and the main menu through whole runs: the highlight, wrap-around, H and
// P, the choice.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "appterm_run.h"
#include "assets/appterm_assets.h"

namespace appterm_test {
namespace {

// The menu is up from 3487.4 ms (see the timing test); Enter comes later so that a shot can show
// the highlight where the keys before it left it.
constexpr uint64_t kHighlightShotMs = 5000;
const std::string kLateEnter = "@6000<Enter>";
// Handle, four personal answers, six of the kind, four reasons.
const std::string kScriptEnters = repeat("<Enter>", 15);

const char* const kLabels[4] = {
    "\xB0   Coder!  \xB2",
    "\xB1   Distro  \xB2",
    "\xB2   Artist  \xB1",
    "\xB2    Quit   \xB0",
};

struct MenuCase {
  const char* name;
  std::string keys;  // before the Enter
  int highlighted;   // the label index lit when Enter comes
  const char* file;  // what the run writes; nullptr for none
};

class MenuTest : public ::testing::TestWithParam<MenuCase> {};

TEST_P(MenuTest, KeysMoveTheHighlightAndEnterRunsItsChoice) {
  const MenuCase& c = GetParam();
  RunFolder folder;
  const RunResult run = folder.run(c.keys + kLateEnter + kScriptEnters, {kHighlightShotMs});
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(run.shots.size(), 1u);

  const Screen& menu = run.shots[0];
  for (int index = 0; index < 4; ++index) {
    SCOPED_TRACE("label " + std::to_string(index));
    EXPECT_EQ(menu.text(10 + index, 35, 47), kLabels[index]);
    const int expected_attr = index == c.highlighted ? 0x79 : 0x09;
    for (int col = 35; col <= 47; ++col)
      ASSERT_EQ(menu.attr_at(col, 10 + index), expected_attr) << "column " << col;
    // The blank after each label is written too: the picture's own cell there is in 7 on 0.
    EXPECT_EQ(menu.text(10 + index, 48, 48), " ");
    EXPECT_EQ(menu.attr_at(48, 10 + index), 0x09);
  }

  if (c.file == nullptr) {
    EXPECT_TRUE(folder.entries().empty());
    // Quit goes from the wipe straight to the closing sequence: no modem call, no chirp.
    EXPECT_FALSE(run.first("tone"));
  } else {
    EXPECT_EQ(folder.entries(), std::vector<std::string>{c.file});
  }
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MenuTest,
    ::testing::Values(MenuCase{"EnterAloneChoosesCoder", "", 0, "CODER.APP"},
                      MenuCase{"UpOnCoderWrapsToQuit", "<Up>", 3, nullptr},
                      MenuCase{"DownOnQuitWrapsToCoder", "<Up><Down>", 0, "CODER.APP"},
                      MenuCase{"FourDownsComeRoundToCoder", "<Down><Down><Down><Down>", 0,
                               "CODER.APP"},
                      MenuCase{"DownChoosesDistro", "<Down>", 1, "DISTRO.APP"},
                      MenuCase{"TwoUpsChooseArtist", "<Up><Up>", 2, "ARTIST.APP"},
                      MenuCase{"UpperPActsAsDown", "PP", 2, "ARTIST.APP"},
                      MenuCase{"UpperHActsAsUp", "H", 3, nullptr},
                      MenuCase{"LowerHAndPDoNothing", "hphp", 0, "CODER.APP"},
                      MenuCase{"OtherKeysAreIgnored", "<Down>x<Esc><Left><F1>2", 1, "DISTRO.APP"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// Screen row `row` shows row `image_row` of the picture, characters and colours.
bool shows_row(const Screen& s, int row, const ScreenImage<25>& image, int image_row) {
  for (int col = 1; col <= 80; ++col) {
    const size_t at = static_cast<size_t>(((image_row - 1) * 80 + col - 1) * 2);
    if (s.char_at(col, row) != image.cells[at] || s.attr_at(col, row) != image.cells[at + 1])
      return false;
  }
  return true;
}

// The title has risen by 377.56 ms (the palette capture, 25 steps of 15 ms), stands 1750 ms and
// sinks, one row a step, leaving its blank first row in every row by 2502.56 ms; then the menu
// picture rises.
TEST(StartUp, TitleStandsThenSinksAwayBeforeTheMenuRises) {
  RunFolder folder;
  const RunResult run = folder.run(kLateEnter + kScriptEnters, {1000, 2203, 2510, 3487});
  ASSERT_EQ(run.shots.size(), 4u);
  EXPECT_EQ(run.shots[0].font, "user");
  for (int row = 1; row <= 25; ++row) {
    SCOPED_TRACE("row " + std::to_string(row));
    EXPECT_TRUE(shows_row(run.shots[0], row, title_image, row)) << "standing";
    // Five steps into the sink (the first redraws in place): the top edge on row 5, the first row
    // left behind above it.
    EXPECT_TRUE(shows_row(run.shots[1], row, title_image, row <= 4 ? 1 : row - 4)) << "sinking";
    EXPECT_TRUE(shows_row(run.shots[2], row, title_image, 1)) << "sunk";
    EXPECT_TRUE(shows_row(run.shots[3], row, menu_image, row))
        << "the menu picture before its labels";
  }
}

TEST(MenuWipe, EnterBlanksTheWholeBandAndNoMore) {
  RunFolder folder;
  // Enter at 6000 ms; the band is wiped at once, and the white flash of the application only
  // starts changing colours after it, so the cells show in a shot a moment later.
  const RunResult run = folder.run(kLateEnter + kScriptEnters, {5000, 6001});
  ASSERT_EQ(run.shots.size(), 2u);
  const Screen& before = run.shots[0];
  const Screen& after = run.shots[1];
  struct Band {
    int row, first, last;
  };
  for (const Band& band : {Band{10, 3, 79}, Band{11, 2, 78}, Band{12, 3, 79}, Band{13, 3, 79}}) {
    for (int col = 1; col <= 80; ++col) {
      SCOPED_TRACE("row " + std::to_string(band.row) + " column " + std::to_string(col));
      if (col >= band.first && col <= band.last) {
        ASSERT_EQ(after.char_at(col, band.row), ' ');
        ASSERT_EQ(after.attr_at(col, band.row), 0x09);
      } else {
        ASSERT_EQ(after.cells[static_cast<size_t>((band.row - 1) * 80 + col - 1)],
                  before.cells[static_cast<size_t>((band.row - 1) * 80 + col - 1)]);
      }
    }
  }
  for (int row : {9, 14}) {
    for (int col = 1; col <= 80; ++col)
      ASSERT_EQ(after.char_at(col, row), before.char_at(col, row)) << row << "," << col;
  }
}

}  // namespace
}  // namespace appterm_test
