// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/capture/video_canvas_test.cpp: a video frame's size and pixel shape, and pictures
// drawn into it sharp.
#include "platform/capture/video_canvas.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using record::FrameSize;

TEST(VideoCanvas, TheFrameIsShownAtFourToThree) {
  struct Case {
    FrameSize size;
    int picture_width, picture_height;
    int width, height, sar_num, sar_den;
  };
  const Case cases[] = {
      {{1, 0, 0}, 640, 480, 640, 480, 1, 1},         {{2, 0, 0}, 640, 480, 1280, 960, 1, 1},
      {{1, 0, 0}, 720, 400, 720, 400, 20, 27},       {{3, 0, 0}, 720, 400, 2160, 1200, 20, 27},
      {{1, 1440, 1080}, 720, 400, 1440, 1080, 1, 1}, {{1, 1920, 1080}, 640, 480, 1920, 1080, 3, 4},
  };
  for (const Case& c : cases) {
    const auto g = record::frame_geometry(c.size, c.picture_width, c.picture_height);
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    EXPECT_EQ(g.sar_num, c.sar_num) << c.width << "x" << c.height;
    EXPECT_EQ(g.sar_den, c.sar_den) << c.width << "x" << c.height;
  }
}

TEST(VideoCanvas, SizesAreReadAndCheckedOnTheCommandLine) {
  FrameSize size;
  std::string why;
  EXPECT_TRUE(record::parse_frame_size("1440x1080", size, &why));
  EXPECT_EQ(size.width, 1440);
  EXPECT_EQ(size.height, 1080);
  for (const char* bad : {"1440", "x1080", "1440x", "1440x1080x2", "14a0x1080", "1441x1080",
                          "32x32", "9000x1080", "-640x480"}) {
    EXPECT_FALSE(record::parse_frame_size(bad, size, &why)) << bad;
    EXPECT_FALSE(why.empty());
  }
}

// A 4x2 picture of two colours in columns: left half black, right half white.
pc::RgbImage halves() {
  pc::RgbImage p;
  p.width = 4;
  p.height = 2;
  p.pixels.assign(4 * 2 * 3, 0);
  for (int y = 0; y < 2; ++y)
    for (int x = 2; x < 4; ++x)
      for (int c = 0; c < 3; ++c) p.pixels[(y * 4 + x) * 3 + c] = 255;
  return p;
}

TEST(VideoCanvas, WholeStepsCopyPixelsAndOtherStepsBlendOnlyAtPixelEdges) {
  const pc::RgbImage picture = halves();
  record::FrameScaler scaler;
  // Whole steps: each pixel 3x2, exact.
  std::vector<uint8_t> frame(12 * 4 * 3, 7);
  scaler.draw(picture, frame.data(), 12 * 3, 12, 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 12; ++x) EXPECT_EQ(frame[(y * 12 + x) * 3], x < 6 ? 0 : 255) << x;
  // 4 -> 5 columns: the middle one covers half of a black and half of a white pixel; every other
  // is one pixel's colour.
  frame.assign(5 * 3 * 3, 7);
  scaler.draw(picture, frame.data(), 5 * 3, 5, 3);
  for (int y = 0; y < 3; ++y) {
    EXPECT_EQ(frame[(y * 5 + 0) * 3], 0);
    EXPECT_EQ(frame[(y * 5 + 1) * 3], 0);
    EXPECT_EQ(frame[(y * 5 + 2) * 3], 128);
    EXPECT_EQ(frame[(y * 5 + 3) * 3], 255);
    EXPECT_EQ(frame[(y * 5 + 4) * 3], 255);
  }
}

}  // namespace
