// SPDX-License-Identifier: GPL-2.0-or-later
// The picture's place in the window: the largest centred 4:3 rectangle whatever the window's
// shape, the whole-number enlargement before the smooth step, and the first window size.
#include "platform/host/window/scaling.h"

#include <gtest/gtest.h>

namespace pc::window {
namespace {

// A picture size, a window size and the placement expected. The rectangle follows from the window
// alone; the picture's size matters for the two enlargement factors.
struct PlaceCase {
  const char* name;
  int picture_w, picture_h, window_w, window_h;
  Placement expected;
};

class Place : public testing::TestWithParam<PlaceCase> {};

// For 720x400 in 1920x1080, the full height gives a width of 1080 * 4 / 3 = 1440 and a left margin
// of (1920 - 1440) / 2 = 240. A height of 700 gives 933.3, rounded to 933, and a margin of 33.5,
// cut to 33.
TEST_P(Place, KeepsFourToThree) {
  const PlaceCase& c = GetParam();
  const Placement p = place_picture(c.picture_w, c.picture_h, c.window_w, c.window_h);
  EXPECT_EQ(p.dest.x, c.expected.dest.x);
  EXPECT_EQ(p.dest.y, c.expected.dest.y);
  EXPECT_EQ(p.dest.w, c.expected.dest.w);
  EXPECT_EQ(p.dest.h, c.expected.dest.h);
  // The factors are whole numbers cut downwards, separately for each axis and never below 1. On
  // the 4K screen 2880 / 720 is 4 while 2160 / 400 is 5.4 and becomes 5.
  EXPECT_EQ(p.prescale_x, c.expected.prescale_x);
  EXPECT_EQ(p.prescale_y, c.expected.prescale_y);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, Place,
    testing::Values(
        PlaceCase{"mode3_in_its_first_window", 720, 400, 960, 720, {{0, 0, 960, 720}, 1, 1}},
        PlaceCase{"mode26_at_twice_its_size_is_an_exact_multiple",
                  640,
                  480,
                  1280,
                  960,
                  {{0, 0, 1280, 960}, 2, 2}},
        PlaceCase{"wide_window_pillarboxed", 720, 400, 1920, 1080, {{240, 0, 1440, 1080}, 2, 2}},
        PlaceCase{"tall_window_letterboxed", 640, 480, 800, 1000, {{0, 200, 800, 600}, 1, 1}},
        PlaceCase{"height_not_a_multiple_of_three_rounds",
                  720,
                  400,
                  1000,
                  700,
                  {{33, 0, 933, 700}, 1, 1}},
        PlaceCase{"mode3_on_a_4k_screen_different_factors",
                  720,
                  400,
                  3840,
                  2160,
                  {{480, 0, 2880, 2160}, 4, 5}},
        PlaceCase{
            "smaller_than_the_picture_never_below_one", 720, 400, 100, 50, {{16, 0, 67, 50}, 1, 1}},
        PlaceCase{"no_window_no_rectangle", 720, 400, 0, 0, {{0, 0, 0, 0}, 1, 1}}),
    [](const auto& p) { return std::string(p.param.name); });

// The window leaves some of the screen free: 1280x960 would fit on 1920x1080, yet three times
// 320x240 is expected. Twice is the smallest size in the table, and on a 640x480 screen it fills
// everything.
TEST(InitialWindow, AWholeMultipleOf320x240WithinTheScreen) {
  struct Case {
    int screen_w, screen_h, w, h;
  };
  for (const Case c :
       {Case{1280, 1024, 960, 720}, Case{1920, 1080, 960, 720}, Case{2560, 1440, 1600, 1200},
        Case{3840, 2160, 2240, 1680}, Case{800, 600, 640, 480}, Case{640, 480, 640, 480}}) {
    SCOPED_TRACE(std::to_string(c.screen_w) + "x" + std::to_string(c.screen_h));
    const Rect r = initial_window_size(c.screen_w, c.screen_h);
    EXPECT_EQ(r.w, c.w);
    EXPECT_EQ(r.h, c.h);
  }
}

}  // namespace
}  // namespace pc::window
