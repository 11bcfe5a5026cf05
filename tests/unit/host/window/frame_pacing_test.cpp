// SPDX-License-Identifier: GPL-2.0-or-later
// The present slots of the window's display.
#include "platform/host/window/frame_pacing.h"

#include <gtest/gtest.h>

namespace pc::window {
namespace {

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
