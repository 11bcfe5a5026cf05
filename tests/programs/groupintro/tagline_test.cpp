// SPDX-License-Identifier: GPL-2.0-or-later
// tagline_test.cpp: the tagline's highlight over a full cycle, and the one key that ends it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/programs/groupintro/intro_run.h"

namespace groupintro_test {
namespace {

const std::string kTagline = "   iN zORB wE tRUST   ";
constexpr int kStartCol = 29;  // (80 - 22) / 2

// Mid-way through tagline frame k.
uint64_t frame_us(uint64_t k) { return kTaglineStart_us + k * kTaglineFrame_us + 25'000; }

TEST(Tagline, HighlightRunsOverOffsetsOneToTwentyOneBackToZeroAndOnInFortyTwoFrames) {
  // Frames 0-41 are one cycle; frame 42 starts the next one where the first began.
  std::vector<int> offsets;
  for (int p = 1; p <= 21; ++p) offsets.push_back(p);
  for (int p = 20; p >= 0; --p) offsets.push_back(p);
  offsets.push_back(1);
  offsets.push_back(2);
  ASSERT_EQ(offsets.size(), 44u);

  RunOptions options;
  options.keys = keys_at(frame_us(offsets.size()));
  for (size_t k = 0; k < offsets.size(); ++k) options.shots_us.push_back(frame_us(k));
  const RunResult run = run_intro(options);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.shots.size(), offsets.size());
  for (size_t k = 0; k < offsets.size(); ++k) {
    SCOPED_TRACE(testing::Message() << "frame " << k);
    const pc::VideoState& v = run.shots[k].video;
    ASSERT_EQ(row_text(v, 25), std::string(28, ' ') + kTagline + std::string(30, ' '));
    for (int col = 1; col <= 80; ++col) {
      const int offset = col - kStartCol;
      uint8_t want = 0x07;                          // the start colours, from the clear
      if (offset >= 0 && offset < 22) want = 0x02;  // the tagline, green on black
      if (offset == offsets[k]) want = 0x2B;        // the highlight, 11 on 2
      ASSERT_EQ(attr_at(v, col, 25), want) << "column " << col << ", offset " << offsets[k];
    }
    EXPECT_FALSE(v.cursor_visible);
  }
}

TEST(Tagline, TakesOneKeyAndLeavesTheRestForWhatRunsNext) {
  // The loop tests for a key before each frame and takes one when it finds one. Of an extended
  // key only the first code (0) is taken, so its scan code is what the next program reads.
  // Keys during picture 5 or the credits are never read.
  constexpr uint64_t kDuringPicture5_us = 10'000'000;
  struct Case {
    std::string keys;
    std::vector<unsigned> left;
  };
  const Case cases[] = {
      {"@0x", {}},
      {"@3000x", {}},  // during picture 4: it waits for the tagline's first check
      {"@0xy", {'y'}},
      {"@0<Up>", {0x48}},
      {"@0<F1>z", {0x3B, 'z'}},
      {"@0x" + keys_at(kDuringPicture5_us, "q"), {'q'}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunOptions options;
    options.keys = c.keys;
    options.shots_us = {kTaglineStart_us + 1000, kTaglineStart_us + 60'000};
    const RunResult run = run_intro(options);
    ASSERT_EQ(run.status, 0);
    const auto reads = run.named("key");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].t_us, kTaglineStart_us) << "read at the first check";
    const char key = c.keys[c.keys.find_first_not_of("@0123456789")];
    const unsigned first = key == '<' ? 0u : static_cast<unsigned char>(key);
    EXPECT_EQ(reads[0].fields, std::string("\"code\":").append(std::to_string(first)));
    EXPECT_EQ(run.codes_left, c.left);
    // Nothing of the tagline was drawn: row 25 stays blank through the white fade.
    for (const auto& shot : run.shots) {
      for (int col = 1; col <= 80; ++col) {
        ASSERT_EQ(char_at(shot.video, col, 25), ' ') << "column " << col;
        ASSERT_EQ(attr_at(shot.video, col, 25), 0x07) << "column " << col;
      }
    }
  }
}

}  // namespace
}  // namespace groupintro_test
