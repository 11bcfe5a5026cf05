// SPDX-License-Identifier: GPL-2.0-or-later
// The adapter's blink counter as the window shows it, what makes a picture blink, and the
// present slots of the display.
#include "platform/host/window/frame_pacing.h"

#include <gtest/gtest.h>

namespace pc::window {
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

TEST(Pacer, OnePresentADisplayRefresh) {
  PresentPacer pacer(60);
  pacer.presented(1'000'000);
  // A little early is allowed (the next vblank is near); half a refresh is not.
  EXPECT_GT(pacer.next_slot_us(), 1'000'000 + 8'333);
  EXPECT_LE(pacer.next_slot_us(), 1'000'000 + 16'666);
  PresentPacer unknown(0);  // a display that does not say: 60 Hz
  unknown.presented(0);
  EXPECT_EQ(unknown.next_slot_us(), pacer.next_slot_us() - 1'000'000);
}

}  // namespace
}  // namespace pc::window
