// SPDX-License-Identifier: GPL-2.0-or-later
// frame_loop_test.cpp: the picture window, the key watch and the marquee, frame by frame.
#include <gtest/gtest.h>

#include <cstring>

#include "assets/bbsintro_assets.h"
#include "tests/programs/bbsintro/intro_run.h"

namespace bbsintro_test {
namespace {

constexpr int kPictureRows = 128;

// The picture row that the window's first row (screen row 6) shows in frame k: down one row a
// frame from 0 to the bottom view (78), which stands once, then up to 0, which stands twice.
int expected_window_top(uint64_t k) {
  const int f = static_cast<int>((k - 1) % 157) + 1;
  return f <= 79 ? f - 1 : 157 - f;
}

// Screen rows 6-55 hold picture rows top..top+49 exactly.
::testing::AssertionResult window_shows(const pc::VideoState& v, int top) {
  for (int r = 0; r < 50; ++r) {
    const uint8_t* screen = &v.cells[static_cast<size_t>((5 + r) * 160)];
    const uint8_t* picture = &intro_picture.cells[(top + r) * 160];
    if (std::memcmp(screen, picture, 160) != 0) {
      return ::testing::AssertionFailure()
             << "screen row " << 6 + r << " is not picture row " << top + r;
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult rows_blank(const pc::VideoState& v, int first, int last) {
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= 80; ++col) {
      if (char_at(v, col, row) != ' ' || attr_at(v, col, row) != 7) {
        return ::testing::AssertionFailure() << "cell " << col << "," << row << " is written";
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(IntroPicture, RowsDifferSoThatTheWindowCanBeTold) {
  // Each window position must show a different picture, or the window tests could not tell
  // one row from its neighbour.
  for (int r = 1; r < kPictureRows; ++r) {
    EXPECT_NE(std::memcmp(&intro_picture.cells[(r - 1) * 160], &intro_picture.cells[r * 160], 160),
              0)
        << "picture rows " << r - 1 << " and " << r << " are the same";
  }
}

TEST(FrameLoop, WindowMovesOneRowPerFrameOverAWholeCycle) {
  RunOptions options;
  constexpr uint64_t kFrames = 160;
  for (uint64_t k = 1; k <= kFrames; ++k) options.shots_us.push_back(frame_shown_us(k));
  options.limit_us = frame_shown_us(kFrames) + 2000;
  const RunResult run = run_intro(options);
  ASSERT_EQ(run.end, pc::HeadlessHost::End::TimeLimit);
  ASSERT_EQ(run.mode_set_us(0x26), 0u) << "the frame times count from the mode set at start";
  ASSERT_EQ(run.shots.size(), kFrames);

  // The turns, spelled out: the bottom view stands one frame, the top view two.
  struct Case {
    uint64_t frame;
    int top;
  };
  const Case turns[] = {{1, 0},   {2, 1},   {78, 77}, {79, 78}, {80, 77}, {81, 76},
                        {156, 1}, {157, 0}, {158, 0}, {159, 1}, {160, 2}};
  for (const Case& c : turns) {
    EXPECT_EQ(expected_window_top(c.frame), c.top) << "frame " << c.frame;
  }
  for (uint64_t k = 1; k <= kFrames; ++k) {
    const pc::VideoState& v = run.shots[k - 1].video;
    ASSERT_EQ(v.mode, 0x26);
    ASSERT_EQ(v.rows, 60);
    EXPECT_TRUE(window_shows(v, expected_window_top(k))) << "frame " << k;
    EXPECT_TRUE(rows_blank(v, 2, 5)) << "frame " << k;
    EXPECT_TRUE(rows_blank(v, 56, 60)) << "frame " << k;
    EXPECT_FALSE(v.cursor_visible) << "frame " << k;
  }
}

// A key ends the loop on the next frame that turns at the bottom; the credits' mode set follows
// at once, so the frame it falls in is the last frame of the loop.
TEST(FrameLoop, KeyEndsTheLoopAtTheNextBottomTurn) {
  struct Case {
    const char* what;
    const char* keys;
    uint64_t last_frame;
    bool queues_a_keystroke;
  };
  // Frame 78 checks the key port about 6.0 ms after its start at 1301.4 ms; frame 79 turns at
  // 1318.1 ms and checks the key after the turn.
  const Case cases[] = {
      {"still down from the start", "@0x", 79, true},
      {"released long before the turn", "@100x", 79, true},
      {"Shift during the first pass", "@500<Shift>", 79, false},
      {"Alt during the first pass", "@900<Alt>", 79, false},
      {"seen by the last check before the turn", "@1307x", 79, true},
      {"just after the turn, in the turning frame", "@1308x", 79 + 157, true},
      {"during the first upward pass", "@2000<Enter>", 79 + 157, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.keys = c.keys;
    // The picture a moment after the last frame's copy, before the credits' mode set.
    options.shots_us.push_back(retrace_us(0, c.last_frame, pc::kRefreshMode26_mHz) + 3000);
    const RunResult run = run_intro(options);
    EXPECT_EQ(run.status, 0);
    const uint64_t credits = run.mode_set_us(3);
    ASSERT_NE(credits, UINT64_MAX);
    EXPECT_EQ(frame_at_us(credits), c.last_frame);
    ASSERT_EQ(run.shots.size(), 1u);
    EXPECT_EQ(run.shots[0].video.mode, 0x26);
    EXPECT_TRUE(window_shows(run.shots[0].video, 78)) << "the loop ends on the bottom view";
    EXPECT_EQ(run.keystroke_left_queued, c.queues_a_keystroke) << "the intro takes no key";
  }
}

// The intro looks at the port, not at the keyboard queue: it sees a key only if it is down when a
// frame checks.
TEST(FrameLoop, KeyPortIsReadOncePerFrame) {
  // Frame 10 checks the port about 6 ms after its start; frame 11 some 16.7 ms later.
  const uint64_t between_checks = retrace_us(0, 10, pc::kRefreshMode26_mHz) + 10'000;
  struct Case {
    const char* what;
    pc::Key key;
    bool tapped;
    bool ends_at_79;
  };
  const Case cases[] = {
      {"a tap between two checks (2D AD)", pc::Key::X, true, false},
      {"the same key held (2D)", pc::Key::X, false, true},
      {"an extended key held (E0 prefix, then its make code: E0 48)", pc::Key::Up, false, true},
      {"an extended key tapped (E0 48 E0 C8)", pc::Key::Up, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.port_writes.push_back({between_checks, c.key, c.tapped});
    options.limit_us = frame_shown_us(240);  // past the second bottom turn
    const RunResult run = run_intro(options);
    if (c.ends_at_79) {
      EXPECT_EQ(run.status, 0);
      EXPECT_EQ(frame_at_us(run.mode_set_us(3)), 79u);
    } else {
      EXPECT_EQ(run.end, pc::HeadlessHost::End::TimeLimit);
      EXPECT_EQ(run.mode_set_us(3), UINT64_MAX);
    }
  }
}

TEST(FrameLoop, WithoutAKeyTheLoopGoesOn) {
  RunOptions options;
  options.limit_us = frame_shown_us(3 * 157 + 1);
  const RunResult run = run_intro(options);
  EXPECT_EQ(run.end, pc::HeadlessHost::End::TimeLimit);
  EXPECT_EQ(run.mode_set_us(3), UINT64_MAX);
}

// ---- marquee ----------------------------------------------------------------------------------

constexpr uint64_t kMarqueeCycle = 580;
constexpr int kShownCharacters = 340;

// The character that row 1, column c (3-79) shows in frame k. While the text enters, its first
// character stands in column 83 - m (m = 1..80 within the cycle); while it runs, column c shows
// character (m - 80) + c - 3. Past the 340th character (the last 7 never show) and where there
// is no text, the cell holds code 0.
uint8_t expected_marquee(uint64_t k, int c) {
  const int m = static_cast<int>((k - 1) % kMarqueeCycle) + 1;
  const int first_column = m <= 80 ? 83 - m : 3 - (m - 80);
  const int index = c - first_column;
  if (index < 0 || index >= kShownCharacters) return 0;
  return scroller_text[index];
}

bool marquee_blank(const pc::VideoState& v) {
  for (int c = 2; c <= 79; ++c) {
    if (char_at(v, c, 1) != 0) return false;
  }
  return true;
}

TEST(Marquee, RunsItsWholeCycleUnderTheBrightnessBands) {
  RunOptions options;
  constexpr uint64_t kFrames = kMarqueeCycle + 6;
  for (uint64_t k = 1; k <= kFrames; ++k) options.shots_us.push_back(frame_shown_us(k));
  options.limit_us = frame_shown_us(kFrames) + 2000;
  const RunResult run = run_intro(options);
  ASSERT_EQ(run.shots.size(), kFrames);

  const uint8_t bands[5] = {8, 7, 15, 7, 8};
  for (uint64_t k = 1; k <= kFrames; ++k) {
    const pc::VideoState& v = run.shots[k - 1].video;
    SCOPED_TRACE("frame " + std::to_string(k));
    for (int c = 1; c <= 80; ++c) {
      ASSERT_EQ(attr_at(v, c, 1), bands[(c - 1) / 16]) << "column " << c;
    }
    // Columns 1 and 80 keep the mode set's blank; column 2 shows the never-written cell 0.
    ASSERT_EQ(char_at(v, 1, 1), ' ');
    ASSERT_EQ(char_at(v, 80, 1), ' ');
    ASSERT_EQ(char_at(v, 2, 1), 0);
    for (int c = 3; c <= 79; ++c) {
      ASSERT_EQ(char_at(v, c, 1), expected_marquee(k, c)) << "column " << c;
    }
  }

  // Landmarks of the cycle, spelled out.
  auto first_nonblank = [&](uint64_t k) {
    const pc::VideoState& v = run.shots[k - 1].video;
    for (int c = 3; c <= 79; ++c) {
      if (char_at(v, c, 1) != 0) return c;
    }
    return 0;
  };
  EXPECT_TRUE(marquee_blank(run.shots[2].video)) << "frame 3: the text is not in sight yet";
  EXPECT_EQ(first_nonblank(4), 79) << "frame 4: the first character enters at column 79";
  EXPECT_EQ(char_at(run.shots[3].video, 79, 1), scroller_text[0]);
  EXPECT_EQ(char_at(run.shots[79].video, 3, 1), scroller_text[0]) << "frame 80, the handover";
  EXPECT_EQ(char_at(run.shots[80].video, 3, 1), scroller_text[1]);
  EXPECT_EQ(char_at(run.shots[418].video, 3, 1), scroller_text[339])
      << "frame 419: the last shown character leaves column 3";
  EXPECT_EQ(char_at(run.shots[418].video, 4, 1), 0);
  EXPECT_EQ(char_at(run.shots[kMarqueeCycle + 3].video, 79, 1), scroller_text[0])
      << "the next entry shows the first character in column 79 again";

  // After the last shown character leaves, the line stays blank for 164 frames.
  uint64_t blank_run = 0;
  for (uint64_t k = 420; k <= kFrames && marquee_blank(run.shots[k - 1].video); ++k) ++blank_run;
  EXPECT_EQ(blank_run, 164u);
}

// Each marquee step pauses 6 ms before its copy; the handover frame takes both steps, so its line
// reaches the screen only after 12 ms, and it has moved one column, not two.
TEST(Marquee, HandoverFramePausesTwice) {
  struct Case {
    uint64_t frame;
    uint64_t after_start_us;
    uint64_t line_of_frame;
  };
  const Case cases[] = {
      {79, 6500, 79},  {80, 6500, 79}, {80, 11500, 79},
      {80, 12500, 80}, {81, 6500, 81}, {81, 5500, 80},
  };
  RunOptions options;
  for (const Case& c : cases) {
    options.shots_us.push_back(retrace_us(0, c.frame, pc::kRefreshMode26_mHz) + c.after_start_us);
  }
  for (uint64_t k : {79, 80, 81}) options.shots_us.push_back(frame_shown_us(k));
  options.limit_us = frame_shown_us(82);
  const RunResult run = run_intro(options);
  const size_t n = std::size(cases);
  ASSERT_EQ(run.shots.size(), n + 3);
  for (size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    const std::string line = row_text(run.shots[i].video, 1);
    const std::string expected = row_text(run.shots[n + (c.line_of_frame - 79)].video, 1);
    EXPECT_EQ(line, expected) << "frame " << c.frame << " at +" << c.after_start_us << " us";
  }
  EXPECT_EQ(row_text(run.shots[n].video, 1).find(static_cast<char>(scroller_text[0])), 3u)
      << "frame 79: first character in column 4";
  EXPECT_EQ(char_at(run.shots[n + 1].video, 3, 1), scroller_text[0])
      << "frame 80: one column on, in column 3";
}

}  // namespace
}  // namespace bbsintro_test
