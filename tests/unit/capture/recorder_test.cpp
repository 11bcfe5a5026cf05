// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/capture/recorder_test.cpp: recordings of small programs decoded again: timing,
// merging, rectangles, colours, sizes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/capture/gif_recorder.h"
#include "platform/capture/picture_diff.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "platform/picture/render.h"
#include "tests/support/scripted_host.h"
#include "tests/unit/capture/gif_reader.h"

namespace {

using record_test::DecodedGif;
using ::testing::HasSubstr;

// Refresh n of mode 3 since the start, in microseconds.
uint64_t refresh_us(uint64_t n) { return n * 1'000'000'000ULL / pc::kRefreshMode3_mHz; }

// The first refresh of mode 3 after t_us, in hundredths since from_us, rounded.
uint64_t first_refresh_cs(uint64_t t_us, uint64_t from_us = 0) {
  // The comparison below is <=, so a change made exactly at a refresh counts for the next one. At
  // 70.086 Hz, refresh 35 falls at 499,386 us and refresh 36 at 513,654 us, so 500,000 gives n =
  // 36.
  uint64_t n = 1;
  while (refresh_us(n) <= t_us) ++n;
  // Adding 5000 before the division rounds to the nearest hundredth: 513,654 us gives 51. The
  // arithmetic is unsigned, so from_us must not lie after the refresh found.
  return (refresh_us(n) - from_us + 5000) / 10'000;
}

// A program run on the headless host with a recorder on its refreshes.
struct Recording {
  int status = 0;
  // What finish() returned; when it is false, error has the reason and gif stays empty.
  bool finished = false;
  std::string error;
  // Filled only when finish() succeeded and its bytes could be decoded.
  DecodedGif gif;
  std::vector<pc::VideoState> shots;  // the screen at each requested time
  // The host's time when the program ended, which is also the end time given to finish().
  uint64_t end_us = 0;
};

// Runs entry to its end with the recorder fed from the host's frame sink, then decodes the
// finished bytes with the test reader. Shots are requested in milliseconds and come back as video
// states, so a test can render them and compare them with the decoded pictures.
Recording record_run(int (*entry)(), record::RecordSettings settings,
                     const std::vector<uint64_t>& shot_ms = {}) {
  Recording out;
  test_support::ScriptedHost host;
  for (uint64_t ms : shot_ms) host.add_shot(ms * 1000);
  record::GifRecorder recorder(settings);
  // The sink refers to the local recorder, which therefore has to live until machine.run() is
  // over. Both the sink and recorder.start() are in place before the program runs.
  host.set_frame_sink([&](const pc::Machine& m, uint64_t t_us) { recorder.refresh(m, t_us); });
  pc::Machine machine(host);
  recorder.start(machine);
  out.status = machine.run(entry);
  out.end_us = host.end_time_us();
  std::vector<uint8_t> bytes;
  out.finished = recorder.finish(out.end_us, bytes, &out.error);
  if (out.finished) {
    std::string why;
    auto decoded = record_test::read_gif_bytes(bytes, &why);
    // EXPECT rather than ASSERT, because a fatal assertion can only return from a void function. A
    // failed decode is reported here and leaves gif empty.
    EXPECT_TRUE(decoded.has_value()) << why;
    if (decoded) out.gif = std::move(*decoded);
  }
  for (const auto& capture : host.captures()) out.shots.push_back(capture.video);
  return out;
}

// The sizes are compared as well, since a 2x3 and a 3x2 picture can have equal pixel bytes.
bool same_pixels(const pc::RgbImage& a, const pc::RgbImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// The picture on show at t_us.
pc::RgbImage shown_at(const DecodedGif& gif, uint64_t t_us) {
  // A frame may hold only a changed rectangle, so the picture is the canvas built up to that
  // frame, not the frame alone.
  return gif.canvas_after(gif.frame_at(t_us));
}

// Bit 3 of port 0x3DA is set during vertical retrace. The first loop waits out a retrace already
// in progress; without it, two calls within one retrace would both return in that same retrace.
void spin_to_retrace() {
  while (inp(0x3DA) & 8) {
  }
  while (!(inp(0x3DA) & 8)) {
  }
}

// Port 0x3C8 selects the entry to write, and 0x3C9 then takes red, green and blue in that order,
// as 6-bit levels.
void set_dac(uint8_t entry, uint8_t r, uint8_t g, uint8_t b) {
  outp(0x3C8, entry);
  outp(0x3C9, r);
  outp(0x3C9, g);
  outp(0x3C9, b);
}

// At each retrace, the background's red and green levels say which retrace it was: n counts from
// 1, and a change made as retrace n begins is in the picture of refresh n.
int numbered_refreshes() {
  // With no cursor on the blank screen, every pixel shows DAC entry 0, so one pixel is enough to
  // read the number back.
  console_hide_cursor();
  for (int n = 1; n <= 140; ++n) {
    spin_to_retrace();
    // Levels stop at 63, so the number is split over two channels: 140 is stored as red 12 and
    // green 2. Red differs between neighbouring numbers, so each retrace changes the picture.
    set_dac(0, static_cast<uint8_t>(n % 64), static_cast<uint8_t>(n / 64), 0);
  }
  // Keeps the program running past the last change, so that a refresh can still show number 140.
  delay_ms(100);
  return 0;
}

// The level of a frame that repaints the whole blank screen.
int numbered_level(const record_test::GifFrame& frame) {
  EXPECT_EQ(frame.width * frame.height, 720 * 400);
  const uint8_t* p = frame.colours.at(frame.indices.at(0)).data();
  // widen_dac is one-to-one: find the 6-bit levels back.
  int red = -1;
  int green = -1;
  for (int v = 0; v < 64; ++v) {
    if (pc::widen_dac(static_cast<uint8_t>(v)) == p[0]) red = v;
    if (pc::widen_dac(static_cast<uint8_t>(v)) == p[1]) green = v;
  }
  // Undoes the split made in numbered_refreshes: red 12 and green 2 give 12 + 128 = 140.
  return red + 64 * green;
}

TEST(GifRecorderTiming,
     EveryFrameStartsWithinTenMillisecondsOfItsRefreshAndTheDelaysAddUpToTheSpan) {
  struct Case {
    int min_delay_cs;
    const char* what;
  };
  // A refresh lasts about 1.43 hundredths. A minimum of 1 leaves room for each refresh, while a
  // minimum of 2 cannot give all 140 their own frame, so there the numbers may skip but must still
  // rise.
  const Case cases[] = {{1, "every refresh its own frame"}, {2, "no delay under two hundredths"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record::RecordSettings settings;
    settings.min_delay_cs = c.min_delay_cs;
    const Recording run = record_run(&numbered_refreshes, settings);
    ASSERT_TRUE(run.finished) << run.error;
    const auto starts = run.gif.starts_cs();
    int last_level = -1;
    // Frame 0 is the start screen and carries no number.
    for (size_t i = 1; i < run.gif.frames.size(); ++i) {
      const int level = numbered_level(run.gif.frames[i]);
      ASSERT_GT(level, last_level) << "frame " << i;
      // The first numbered frame has no predecessor to follow on from, hence the check on
      // last_level.
      if (c.min_delay_cs == 1 && last_level >= 1) {
        EXPECT_EQ(level, last_level + 1) << "frame " << i;
      }
      last_level = level;
      const auto presented_us = static_cast<int64_t>(refresh_us(static_cast<uint64_t>(level)));
      // Starts are in hundredths, so times 10,000 makes microseconds. Both sides are signed
      // because a frame may start before or after its refresh.
      EXPECT_LE(std::llabs(static_cast<int64_t>(starts[i] * 10'000) - presented_us), 10'000)
          << "frame " << i;
      // The last frame is left out because the end of the run, not a following picture, sets its
      // delay.
      if (i + 1 < run.gif.frames.size()) {
        EXPECT_GE(run.gif.frames[i].delay_cs, c.min_delay_cs) << "frame " << i;
      }
    }
    // Holds for both minimum delays: even when refreshes are skipped, the final picture must not
    // be lost.
    EXPECT_EQ(last_level, 140);
    EXPECT_LE(std::llabs(static_cast<int64_t>(run.gif.total_cs() * 10'000) -
                         static_cast<int64_t>(run.end_us)),
              10'000);
  }
}

// 'A' at once, 'B' half a second later; between them the same cells and colours written again
// at every retrace, which changes nothing that shows.
int two_letters() {
  // A cell is two bytes, character then attribute, in rows of 80. This is the fifth column of the
  // third row, which the test counts from 1 as column 5, row 3.
  text_memory()[(2 * 80 + 4) * 2] = 'A';
  for (int i = 0; i < 30; ++i) {
    spin_to_retrace();
    text_memory()[(2 * 80 + 4) * 2] = 'A';
    set_dac(0, 0, 0, 0);
  }
  // Waits for the rest of the first half second. Thirty retraces take about 428 ms, so the
  // unsigned subtraction stays above zero; a loop running past 500 ms would wrap it to a huge
  // delay.
  delay_ms(500 - static_cast<unsigned>(clock_us() / 1000));
  uint8_t* cell = &text_memory()[(6 * 80 + 9) * 2];
  cell[0] = 'B';
  // Yellow on blue: the background changes too, not only the strokes of the letter.
  cell[1] = 0x1E;
  delay_ms(500);
  return 0;
}

TEST(GifRecorderFrames, UnchangedRefreshesMergeAndAChangeStoresOnlyItsRectangle) {
  // The shots at 250 and 750 ms fall well inside the holds of 'A' and 'B', away from the change
  // between them.
  const Recording run = record_run(&two_letters, {}, {250, 750});
  ASSERT_TRUE(run.finished) << run.error;
  const DecodedGif& gif = run.gif;
  ASSERT_EQ(gif.frames.size(), 3u);  // the start screen, with 'A', with 'B'
  EXPECT_EQ(gif.width, 720);
  EXPECT_EQ(gif.height, 400);
  EXPECT_TRUE(gif.loops);
  EXPECT_FALSE(gif.has_global_colours);
  const auto& first = gif.frames[0];
  EXPECT_EQ(first.left, 0);
  EXPECT_EQ(first.width, 720);
  EXPECT_EQ(first.height, 400);
  struct Cell {
    size_t frame;
    int col;
    int row;
  };
  for (const Cell& c : {Cell{1, 5, 3}, Cell{2, 10, 7}}) {
    const auto& f = gif.frames[c.frame];
    SCOPED_TRACE(c.frame);
    // Text cells are 9x16 pixels here, so 'A' in column 5, row 3 must stay within x 36 to 45 and y
    // 32 to 48. The rectangle may be smaller than the cell, but must not reach outside it.
    EXPECT_GE(f.left, (c.col - 1) * 9);
    EXPECT_LE(f.left + f.width, c.col * 9);
    EXPECT_GE(f.top, (c.row - 1) * 16);
    EXPECT_LE(f.top + f.height, c.row * 16);
    EXPECT_GT(f.width * f.height, 8);
    EXPECT_EQ(f.disposal, 1);  // left in place under the next frame
    EXPECT_EQ(f.transparent, -1);
  }
  EXPECT_EQ(gif.total_cs(), 100u);
  EXPECT_TRUE(same_pixels(shown_at(gif, 250'000), pc::render_video(run.shots[0])));
  EXPECT_TRUE(same_pixels(shown_at(gif, 750'000), pc::render_video(run.shots[1])));
  EXPECT_EQ(gif.starts_cs()[2], first_refresh_cs(500'000));  // 'B' came up at the refresh after it
}

TEST(GifRecorderFrames, ASpanStartsWithThePictureOnShowAndEndsOnTime) {
  uint64_t b_refresh = 1;  // the refresh that first shows 'B'
  while (refresh_us(b_refresh) <= 500'000) ++b_refresh;
  struct Case {
    const char* what;
    uint64_t from_us;
    std::vector<uint64_t> shots_ms;  // the pictures on show, in order
  };
  const Case cases[] = {
      {"from the middle of a hold", 400'000, {450, 850}},
      {"from the refresh that brings 'B'", refresh_us(b_refresh), {850}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    record::RecordSettings settings;
    // Starting at 400 ms shows 'A' first and then 'B', so two frames are due; starting at the
    // refresh that brings 'B' leaves one. The lengths come to 50 and 39 hundredths.
    settings.from_us = c.from_us;
    settings.to_us = 900'000;
    const Recording run = record_run(&two_letters, settings, c.shots_ms);
    ASSERT_TRUE(run.finished) << run.error;
    const DecodedGif& gif = run.gif;
    ASSERT_EQ(gif.frames.size(), c.shots_ms.size());
    EXPECT_EQ(gif.total_cs(), (900'000 - c.from_us + 5000) / 10'000);
    for (size_t i = 0; i < gif.frames.size(); ++i) {
      EXPECT_TRUE(same_pixels(gif.canvas_after(i), pc::render_video(run.shots[i]))) << i;
    }
    if (gif.frames.size() == 2) {
      // 'B' appears at 513,654 us, which is 11 hundredths after a start at 400,000 us.
      EXPECT_EQ(gif.starts_cs()[1], first_refresh_cs(500'000, c.from_us));
    }
  }
}

TEST(GifRecorderFrames, ARunThatEndsBeforeTheSpanIsAnError) {
  record::RecordSettings settings;
  // two_letters ends after about one second, so a span from five seconds on never begins.
  settings.from_us = 5'000'000;
  const Recording run = record_run(&two_letters, settings);
  EXPECT_FALSE(run.finished);
  EXPECT_THAT(run.error, HasSubstr("nothing to record"));
  EXPECT_THAT(run.error, HasSubstr("ended at 1000"));
}

// A hold longer than a GIF delay can say (655.35 s).
int long_hold() {
  text_memory()[0] = 'A';
  // 700 s is 70,000 hundredths, more than the 65,535 that the 16-bit delay field holds, so this
  // one picture needs at least two frames.
  delay_ms(700'000);
  text_memory()[0] = 'B';
  delay_ms(1000);
  return 0;
}

TEST(GifRecorderFrames, AHoldLongerThanOneDelayGoesOnInUnchangedFrames) {
  // The shots are taken early in the hold, late in the hold and after 'B' has replaced 'A'.
  const Recording run = record_run(&long_hold, {}, {100, 650'000, 700'500});
  ASSERT_TRUE(run.finished) << run.error;
  EXPECT_EQ(run.gif.total_cs(), 70'100u);
  for (const auto& f : run.gif.frames) EXPECT_LE(f.delay_cs, 65535);
  const uint64_t times_ms[] = {100, 650'000, 700'500};
  for (size_t i = 0; i < std::size(times_ms); ++i) {
    EXPECT_TRUE(same_pixels(shown_at(run.gif, times_ms[i] * 1000), pc::render_video(run.shots[i])))
        << times_ms[i];
  }
}

// Sixteen bars in the sixteen text colours, then a fade of their DAC entries to black, one step
// after each retrace.
const uint8_t kFadeEntries[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};
// Start levels by text colour, red, green, blue. The program fills this table before it fades and
// fade_colours() reads it, so that function is only meaningful after a run.
uint8_t g_start_dac[16][3];

int sixteen_colours_fading() {
  console_hide_cursor();
  for (int c = 0; c < 16; ++c) {
    for (int row = 0; row < 25; ++row) {
      uint8_t* cell = &text_memory()[(row * 80 + c * 5) * 2];
      // 0xDB is the full block, so the cell is filled with its foreground colour c. The bars are
      // one cell wide and stand five columns apart.
      cell[0] = 0xDB;
      cell[1] = static_cast<uint8_t>(c);
    }
  }
  for (int c = 0; c < 16; ++c) {
    // Port 0x3C7 selects the entry to read, and three reads of 0x3C9 return its levels. A text
    // colour's DAC entry is not its own number throughout: colour 6 uses entry 20, and 8 to 15 use
    // 56 to 63.
    outp(0x3C7, kFadeEntries[c]);
    for (int k = 0; k < 3; ++k) g_start_dac[c][k] = inp(0x3C9);
  }
  // Leaves the unfaded bars on show long enough to get a frame of their own, which the test
  // matches as step 0.
  delay_ms(100);
  for (int step = 1; step <= 63; ++step) {
    spin_to_retrace();
    // All sixteen entries are set after the same retrace, so that one refresh shows one complete
    // step. A level of 42 becomes 42 * 62 / 63 = 41 at step 1 and 0 at step 63.
    for (int c = 0; c < 16; ++c) {
      uint8_t level[3];
      for (int k = 0; k < 3; ++k)
        level[k] = static_cast<uint8_t>(g_start_dac[c][k] * (63 - step) / 63);
      set_dac(kFadeEntries[c], level[0], level[1], level[2]);
    }
  }
  delay_ms(100);
  return 0;
}

// The distinct colours of the bars at a step, as sorted 0xRRGGBB keys. It repeats the program's
// integer division exactly, since different rounding would match no frame.
std::vector<uint32_t> fade_colours(int step) {
  std::vector<uint32_t> keys;
  for (int c = 0; c < 16; ++c) {
    uint32_t key = 0;
    for (int k = 0; k < 3; ++k) {
      key = key << 8 | pc::widen_dac(static_cast<uint8_t>(g_start_dac[c][k] * (63 - step) / 63));
    }
    keys.push_back(key);
  }
  // unique() drops only neighbouring duplicates, so the keys are sorted first. Bars can share a
  // colour: at step 63 all are black and one key remains.
  std::sort(keys.begin(), keys.end());
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  return keys;
}

TEST(GifRecorderColours, EachFrameOfAFadeCarriesTheDacAsShownThen) {
  record::RecordSettings settings;
  settings.min_delay_cs = 1;
  const Recording run = record_run(&sixteen_colours_fading, settings);
  ASSERT_TRUE(run.finished) << run.error;
  const DecodedGif& gif = run.gif;
  int last_step = -1;
  // Each later frame is drawn onto this canvas in turn, because its rectangle relies on what
  // earlier frames left in place.
  pc::RgbImage canvas = gif.canvas_after(0);
  for (size_t i = 1; i < gif.frames.size(); ++i) {
    SCOPED_TRACE(i);
    gif.draw(i, canvas);
    std::vector<uint32_t> shown;
    for (int c = 0; c < 16; ++c) {
      const uint8_t* p = canvas.at(c * 5 * 9 + 4, 200);
      shown.push_back(static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]);
    }
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    int step = -1;
    // The search begins after the last step matched, so a frame that repeats or goes back to an
    // earlier picture fails.
    for (int s = last_step + 1; s <= 63 && step < 0; ++s) {
      if (fade_colours(s) == shown) step = s;
    }
    ASSERT_GE(step, 0) << "the bars of frame " << i << " show no step of the fade after "
                       << last_step;
    // The frame's own table holds what it draws and nothing else (GIF pads it to a power of two).
    const auto drawn = gif.colours_drawn(i);
    // A superset is enough, because a frame's rectangle may leave out bars whose colour did not
    // change.
    EXPECT_THAT(fade_colours(step), ::testing::IsSupersetOf(drawn));
    EXPECT_LE(gif.frames[i].colours.size(), 16u);
    for (size_t k = drawn.size(); k < gif.frames[i].colours.size(); ++k) {
      EXPECT_EQ(gif.frames[i].colours[k], (std::array<uint8_t, 3>{0, 0, 0}));
    }
    last_step = step;
  }
  EXPECT_EQ(last_step, 63);
  EXPECT_EQ(gif.frames.size(), 1u + 1u + 63u);  // start screen, bars, each step of the fade
}

// Mode 3 with a letter, then the 80x60 mode with another.
int mode_change() {
  text_memory()[0] = 'A';
  text_memory()[1] = 0x4F;
  delay_ms(300);
  bios_set_video_mode(0x26);
  // The last column of the top row, so the letter lies at the right edge of the narrower picture
  // and a wrong offset or a clipped edge shows.
  text_memory()[79 * 2] = 'Z';
  text_memory()[79 * 2 + 1] = 0x2E;
  delay_ms(300);
  return 0;
}

bool black(const pc::RgbImage& image, int left, int top, int width, int height) {
  // Right and bottom edges are exclusive, and an empty area counts as black.
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const uint8_t* p = image.at(x, y);
      if (p[0] != 0 || p[1] != 0 || p[2] != 0) return false;
    }
  }
  return true;
}

TEST(GifRecorderSizes, AModeChangeKeepsOneCanvasWithEachPictureCentred) {
  const Recording run = record_run(&mode_change, {}, {150, 450});
  ASSERT_TRUE(run.finished) << run.error;
  const DecodedGif& gif = run.gif;
  // The canvas takes the larger of each dimension: 720 from the 720x400 picture and 480 from the
  // 640x480 one. Centring leaves 40 lines above and below the first, and 40 columns on either side
  // of the second.
  ASSERT_EQ(gif.width, 720);
  ASSERT_EQ(gif.height, 480);
  const auto before = shown_at(gif, 150'000);
  EXPECT_TRUE(
      same_pixels(record_test::crop(before, 0, 40, 720, 400), pc::render_video(run.shots[0])));
  EXPECT_TRUE(black(before, 0, 0, 720, 40));
  EXPECT_TRUE(black(before, 0, 440, 720, 40));
  const auto after = shown_at(gif, 450'000);
  EXPECT_TRUE(
      same_pixels(record_test::crop(after, 40, 0, 640, 480), pc::render_video(run.shots[1])));
  EXPECT_TRUE(black(after, 0, 0, 40, 480));
  EXPECT_TRUE(black(after, 680, 0, 40, 480));
  EXPECT_EQ(gif.total_cs(), 60u);
}

pc::RgbImage doubled(const pc::RgbImage& image) {
  pc::RgbImage out;
  out.width = image.width * 2;
  out.height = image.height * 2;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      // Integer halving maps target columns 0 and 1 to source column 0, 2 and 3 to column 1, and
      // lines likewise, so each source pixel becomes a 2x2 block.
      std::copy_n(image.at(x / 2, y / 2), 3,
                  &out.pixels[(static_cast<size_t>(y) * out.width + x) * 3]);
    }
  }
  return out;
}

TEST(GifRecorderSizes, ScaleTwoDoublesEveryPixelAndRectangle) {
  struct Case {
    int (*entry)();
    uint64_t at_ms;
  };
  for (const Case& c :
       {Case{&two_letters, 750}, Case{&mode_change, 150}, Case{&mode_change, 450}}) {
    SCOPED_TRACE(c.at_ms);
    // The same program is recorded at both scales, so the frames can be compared one by one.
    const Recording one = record_run(c.entry, {});
    record::RecordSettings settings;
    settings.scale = 2;
    const Recording two = record_run(c.entry, settings);
    ASSERT_TRUE(one.finished && two.finished) << one.error << two.error;
    ASSERT_EQ(two.gif.width, one.gif.width * 2);
    ASSERT_EQ(two.gif.height, one.gif.height * 2);
    ASSERT_EQ(two.gif.frames.size(), one.gif.frames.size());
    for (size_t i = 0; i < one.gif.frames.size(); ++i) {
      const auto& a = one.gif.frames[i];
      const auto& b = two.gif.frames[i];
      // Position and size double, but the delay must stay the same.
      EXPECT_EQ(std::vector<int>({b.left, b.top, b.width, b.height, b.delay_cs}),
                std::vector<int>({a.left * 2, a.top * 2, a.width * 2, a.height * 2, a.delay_cs}));
    }
    EXPECT_TRUE(
        same_pixels(shown_at(two.gif, c.at_ms * 1000), doubled(shown_at(one.gif, c.at_ms * 1000))));
  }
}

// Colours are 0xRRGGBB, row by row from the top left. The caller must pass width * height of them,
// as the count is not checked.
pc::RgbImage image_of(int width, int height, const std::vector<uint32_t>& colours) {
  pc::RgbImage image;
  image.width = width;
  image.height = height;
  for (uint32_t c : colours) {
    image.pixels.push_back(static_cast<uint8_t>(c >> 16));
    image.pixels.push_back(static_cast<uint8_t>(c >> 8));
    image.pixels.push_back(static_cast<uint8_t>(c));
  }
  return image;
}

TEST(PictureDiff, ChangedRectangleIsTheBoundingBoxOfTheDifferingPixels) {
  const uint32_t o = 0x000000;
  const uint32_t x = 0xFF0000;
  const auto base = image_of(4, 3, {o, o, o, o, o, o, o, o, o, o, o, o});
  struct Case {
    const char* what;
    pc::RgbImage after;
    record::Rect expected;
  };
  // Rectangles read left, top, width, height. In the 4x3 picture, index 6 is column 2 of row 1,
  // hence {2, 1, 1, 1}. Equal pictures give the empty default rectangle, and a change of size
  // gives the whole new picture.
  const Case cases[] = {
      {"the same", base, {}},
      {"one pixel", image_of(4, 3, {o, o, o, o, o, o, x, o, o, o, o, o}), {2, 1, 1, 1}},
      {"two corners", image_of(4, 3, {x, o, o, o, o, o, o, o, o, o, o, x}), {0, 0, 4, 3}},
      {"a diagonal pair", image_of(4, 3, {o, o, o, o, o, x, o, o, o, o, x, o}), {1, 1, 2, 2}},
      {"the last pixel", image_of(4, 3, {o, o, o, o, o, o, o, o, o, o, o, x}), {3, 2, 1, 1}},
      {"another size", image_of(2, 1, {o, o}), {0, 0, 2, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(record::changed_rect(base, c.after), c.expected) << c.what;
}

TEST(PictureDiff, IndexedRectangleKeepsEveryColourAndDoublesOnRequest) {
  const auto image = image_of(3, 2, {0x102030, 0x405060, 0x102030, 0x708090, 0x102030, 0x405060});
  record::IndexedPicture out;
  std::string error;
  // The rectangle skips the first column, leaving 405060 102030 over 102030 405060. Colours are
  // numbered as they are met, so 405060 is 0 and 102030 is 1, while 708090 lies outside and gets
  // no entry. Scale 2 repeats each index across and each row down.
  ASSERT_TRUE(record::index_rect(image, {1, 0, 2, 2}, 2, out, &error)) << error;
  EXPECT_EQ(out.width, 4);
  EXPECT_EQ(out.height, 4);
  EXPECT_EQ(out.colours, (std::vector<uint8_t>{0x40, 0x50, 0x60, 0x10, 0x20, 0x30}));
  EXPECT_EQ(out.indices, (std::vector<uint8_t>{0, 0, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 0, 0}));

  std::vector<uint32_t> many;
  // 257 different colours are one more than a byte index can tell apart, so the call must fail
  // with a message rather than drop a colour.
  for (uint32_t i = 0; i < 257; ++i) many.push_back(i);
  EXPECT_FALSE(record::index_rect(image_of(257, 1, many), {0, 0, 257, 1}, 1, out, &error));
  EXPECT_THAT(error, HasSubstr("256 colours"));
}

}  // namespace
