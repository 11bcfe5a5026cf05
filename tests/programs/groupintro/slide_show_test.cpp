// SPDX-License-Identifier: GPL-2.0-or-later
// slide_show_test.cpp: the pictures in the order 1, 3, 4, 2, 5, what rows 24 and 25 show under
// them, the fourteen fades and the run's length on the virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "assets/groupintro_assets.h"
#include "platform/machine/pc.h"
#include "tests/programs/groupintro/intro_run.h"

namespace groupintro_test {
namespace {

// A key at 6 s lands in the tagline; the loop sees it at the check of frame 24, the first frame
// that starts after it.
constexpr uint64_t kKeyAt_us = 6'000'000;
constexpr uint64_t kTagline_us = tagline_us_for_key(kKeyAt_us);

// Times at which each picture stands in full colour (half-way through its hold, or in the
// tagline's first frame for picture 2).
struct Showing {
  int picture;
  uint64_t t_us;
};
constexpr Showing kShowings[] = {
    {1, kCapture_us + 2 * kFade_us + 375'000},
    {3, kCapture_us + 4 * kFade_us + 750'000 + 250'000},
    {4, kCapture_us + 6 * kFade_us + 1'250'000 + 250'000},
    {2, kTaglineStart_us + 25'000},
    {5, kTaglineStart_us + kTagline_us + 2 * kFade_us + 3'750'000},
};

void expect_picture(const pc::VideoState& v, int picture) {
  const auto& cells = slide_images[picture - 1].cells;
  for (int row = 1; row <= 23; ++row) {
    for (int col = 1; col <= 80; ++col) {
      const size_t at = static_cast<size_t>(((row - 1) * 80 + col - 1) * 2);
      ASSERT_EQ(char_at(v, col, row), cells[at])
          << "picture " << picture << " at " << col << "," << row;
      ASSERT_EQ(attr_at(v, col, row), cells[at + 1])
          << "picture " << picture << " at " << col << "," << row;
    }
  }
}

void expect_blank_rows(const pc::VideoState& v, uint8_t attr, const std::string& what) {
  for (int row = 24; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) {
      ASSERT_EQ(char_at(v, col, row), ' ') << what << " at " << col << "," << row;
      ASSERT_EQ(attr_at(v, col, row), attr) << what << " at " << col << "," << row;
    }
  }
}

// The screen as the program finds it: a coloured prompt line, the cursor on a blinking cell.
int coloured_prompt() {
  console_set_color(14);
  console_set_background(4);
  console_write("C:\\KELVRA>");
  text_memory()[(0 * 80 + 10) * 2 + 1] = 0xCE;  // blink on, 14 on 4, under the cursor
  return 0;
}

TEST(SlideShow, ShowsThePicturesInOrderWithTheStartColoursBelowThenTheGreenBand) {
  struct Case {
    const char* name;
    int (*prompt)();
    uint8_t start_attr;  // the start-up colours, as the clears before pictures 1-4 fill with them
  };
  const Case cases[] = {{"ordinary prompt", nullptr, 0x07},
                        {"coloured prompt", coloured_prompt, 0x4E}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions options;
    options.keys = keys_at(kKeyAt_us);
    options.prompt = c.prompt;
    for (const Showing& s : kShowings) options.shots_us.push_back(s.t_us);
    const RunResult run = run_intro(options);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.shots.size(), std::size(kShowings));
    for (size_t i = 0; i < std::size(kShowings); ++i) {
      const pc::VideoState& v = run.shots[i].video;
      const int picture = kShowings[i].picture;
      SCOPED_TRACE(testing::Message() << "picture " << picture);
      expect_picture(v, picture);
      // Each clear homes the cursor, which stays visible over the picture (hidden in the tagline).
      EXPECT_EQ(v.cursor_visible, picture != 2);
      if (picture != 2) {
        EXPECT_EQ(v.cursor_col, 1);
        EXPECT_EQ(v.cursor_row, 1);
      }
      if (picture == 2) {
        EXPECT_EQ(attr_at(v, 1, 24), c.start_attr);
        EXPECT_EQ(row_text(v, 25, 29, 50), "   iN zORB wE tRUST   ");
      } else if (picture == 5) {
        // The tagline left 11 on 2 as the current colours; the clear filled the screen with them.
        expect_blank_rows(v, 0x2B, "under picture 5");
      } else {
        expect_blank_rows(v, c.start_attr,
                          picture == 1   ? "under picture 1"
                          : picture == 3 ? "under picture 3"
                                         : "under picture 4");
      }
    }
  }
}

// Fade n runs toward this target. Halfway, after 20 of its 63 frames, DAC entry 7 (light grey,
// 42 in the start palette) and entry 0 (black) have moved 20 steps from where the last fade left
// them.
struct Fade {
  const char* toward;
  std::array<uint8_t, 3> entry7;
  std::array<uint8_t, 3> entry0;
};
constexpr std::array<uint8_t, 3> rgb(uint8_t v) { return {v, v, v}; }
// The picture on screen while fade n runs: each one is drawn only once the palette hides the one
// before (0: none, the start screen or the credits).
const int kPictureDuringFade[14] = {0, 1, 1, 3, 3, 4, 4, 2, 2, 2, 2, 5, 5, 0};

const Fade kFades[14] = {
    {"black", rgb(22), rgb(0)},  {"saved", rgb(20), rgb(0)},   // picture 1
    {"black", rgb(22), rgb(0)},  {"saved", rgb(20), rgb(0)},   // picture 3
    {"black", rgb(22), rgb(0)},  {"saved", rgb(20), rgb(0)},   // picture 4
    {"black", rgb(22), rgb(0)},  {"saved", rgb(20), rgb(0)},   // picture 2
    {"white", rgb(62), rgb(20)}, {"saved", rgb(43), rgb(43)},  // the flash
    {"white", rgb(62), rgb(20)}, {"saved", rgb(43), rgb(43)},  // picture 5
    {"black", rgb(22), rgb(0)},  {"saved", rgb(20), rgb(0)},   // the credits
};

TEST(SlideShow, RunsFourteenFadesEachAtTheTimeTheWaitsAndTheFadesBeforeItLeave) {
  // Between fades the DAC stands at the fade's target; halfway it is on its way. A fade missing,
  // doubled or aimed elsewhere moves every later one off its time or its colour. A picture stands
  // unchanged through the fade that shows it and the one that hides it.
  RunOptions options;
  options.keys = keys_at(kKeyAt_us);
  for (int n = 0; n < 14; ++n) {
    const uint64_t start = fade_start_us(n, kTagline_us);
    options.shots_us.push_back(start + 20 * kFrame_us - 500);  // in the wait of frame 20
    options.shots_us.push_back(start + kFade_us - 1);          // its last wait: at the target
  }
  const RunResult run = run_intro(options);
  ASSERT_EQ(run.status, 0);
  ASSERT_EQ(run.shots.size(), 28u);
  for (int n = 0; n < 14; ++n) {
    SCOPED_TRACE(testing::Message() << "fade " << n << " toward " << kFades[n].toward);
    const pc::VideoState& mid = run.shots[static_cast<size_t>(2 * n)].video;
    const pc::VideoState& end = run.shots[static_cast<size_t>(2 * n + 1)].video;
    EXPECT_EQ(mid.dac[7], kFades[n].entry7);
    EXPECT_EQ(mid.dac[0], kFades[n].entry0);
    const std::string toward = kFades[n].toward;
    const std::array<uint8_t, 3> grey = toward == "black"   ? rgb(0)
                                        : toward == "white" ? rgb(63)
                                                            : rgb(42);
    EXPECT_EQ(end.dac[7], grey);
    EXPECT_EQ(end.dac[63], toward == "black" ? rgb(0) : rgb(63));  // white, text colour 15
    if (kPictureDuringFade[n] != 0) {
      expect_picture(mid, kPictureDuringFade[n]);
      expect_picture(end, kPictureDuringFade[n]);
    }
  }
  // The program ends on the palette it found: the one the first fade back brought.
  EXPECT_EQ(run.end_video.dac, run.shots[3].video.dac);
}

TEST(SlideShow, TakesTheWaitsTheFadesAndTheTaglineFramesUpToTheKey) {
  // The run is the palette capture, fourteen fades of 304.92 ms, the waits of 0.75 + 0.5 + 0.5 +
  // 7.5 s and the tagline frames until the key: a key waiting from the start ends the tagline at
  // once (13.52144 s in all); a key at 6 s is seen at the check of frame 24, 24 frames of 50.055
  // ms after the tagline began at 4.80176 s (14.72276 s in all).
  struct Case {
    std::string keys;
    uint64_t key_read_us;
    uint64_t end_us;
  };
  const Case cases[] = {
      {"@0x", 4'801'760, 13'521'440},
      {keys_at(kKeyAt_us), 6'003'080, 14'722'760},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    RunOptions options;
    options.keys = c.keys;
    const RunResult run = run_intro(options);
    ASSERT_EQ(run.status, 0);
    const auto reads = run.named("key");
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].t_us, c.key_read_us);
    EXPECT_EQ(run.end_us, c.end_us);
    EXPECT_EQ(run.end_us, c.key_read_us + kAfterTagline_us);
  }
}

}  // namespace
}  // namespace groupintro_test
