// SPDX-License-Identifier: GPL-2.0-or-later
// The adapter's blink counter as every host counts it, and what makes a picture blink.
#include "platform/host/core/blink.h"

#include <gtest/gtest.h>

namespace pc {
namespace {

constexpr uint64_t kPeriod_ns = 14'268'185;  // one refresh at 70.086 Hz

TEST(Blink, CursorTurnsEveryEightRefreshesCharactersEverySixteen) {
  struct Case {
    uint64_t frame;
    bool cursor_on, characters_on;
  };
  for (const Case c :
       {Case{0, true, true}, Case{7, true, true}, Case{8, false, true}, Case{15, false, true},
        Case{16, true, false}, Case{24, false, false}, Case{32, true, true}}) {
    SCOPED_TRACE("refresh " + std::to_string(c.frame));
    const BlinkPhase p = blink_phase(c.frame * kPeriod_ns + kPeriod_ns / 2, kPeriod_ns);
    EXPECT_EQ(p.cursor_on, c.cursor_on);
    EXPECT_EQ(p.characters_on, c.characters_on);
  }
  EXPECT_EQ(next_blink_change_ns(3 * kPeriod_ns, kPeriod_ns), 8 * kPeriod_ns);
  EXPECT_EQ(next_blink_change_ns(8 * kPeriod_ns, kPeriod_ns), 16 * kPeriod_ns);
}

TEST(Blink, OnlyAShownCursorOrABlinkingCellMakesThePictureBlink) {
  VideoState v;
  for (size_t i = 0; i < v.cells.size(); i += 2) v.cells[i + 1] = 0x07;
  EXPECT_TRUE(picture_blinks(v));  // the start state: underline cursor at 1,1
  v.cursor_visible = false;
  EXPECT_FALSE(picture_blinks(v));
  v.cursor_visible = true;
  v.cursor_start = 0x20;  // the disable bit of the cursor shape
  EXPECT_FALSE(picture_blinks(v));
  v.cursor_start = 15;
  v.cursor_end = 14;  // start past end: the adapter draws none
  EXPECT_FALSE(picture_blinks(v));
  v.cursor_row = 26;
  v.cursor_start = 13;
  EXPECT_FALSE(picture_blinks(v));  // off the screen
  v.cells[(24 * 80 + 79) * 2 + 1] = 0x87;
  EXPECT_TRUE(picture_blinks(v));
}

}  // namespace
}  // namespace pc
