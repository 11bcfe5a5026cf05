// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/kit/palette_test.cpp: DAC entry access, fades and the captured palettes.
#include "kit/palette.h"

#include <algorithm>
#include <array>
#include <random>

#include "kit_fixture.h"
#include "platform/machine/pc.h"

namespace kit_test {
namespace {

using Entry = std::array<uint8_t, 3>;

// Loads every DAC entry through the ports, independently of the kit.
void load_dac(const std::array<Entry, 256>& entries) {
  outp(0x3C8, 0);
  for (const Entry& e : entries) {
    outp(0x3C9, e[0]);
    outp(0x3C9, e[1]);
    outp(0x3C9, e[2]);
  }
}

void fill_target(Palette target, const std::array<Entry, 256>& entries) {
  for (int i = 0; i < 256; i++) {
    target[i] = Rgb{entries[i][0], entries[i][1], entries[i][2]};
  }
}

std::array<Entry, 256> uniform(uint8_t r, uint8_t g, uint8_t b) {
  std::array<Entry, 256> entries;
  entries.fill(Entry{r, g, b});
  return entries;
}

// A fade of every field from 0-63 values to any 0-63 target with step 1 lands exactly on it.
TEST_F(KitTest, StepOneFadeReachesAnyTargetIn63Frames) {
  std::mt19937 random(20261222);
  std::uniform_int_distribution<int> level(0, 63);
  for (int trial = 0; trial < 12; trial++) {
    std::array<Entry, 256> start, goal;
    for (int i = 0; i < 256; i++) {
      for (int f = 0; f < 3; f++) {
        start[i][f] = (uint8_t)level(random);
        goal[i][f] = (uint8_t)level(random);
      }
    }
    // Extremes in every trial: 0 to 63, 63 to 0, and a field already at its target.
    start[0] = {0, 63, 17};
    goal[0] = {63, 0, 17};
    int16_t frames = -1;
    run([&] {
      Palette target;
      fill_target(target, goal);
      load_dac(start);
      frames = fade_palette(1, target);
    });
    ASSERT_EQ(frames, 63) << "trial " << trial;
    for (int i = 0; i < 256; i++)
      ASSERT_EQ(video().dac[i], goal[i]) << "trial " << trial << " entry " << i;
  }
}

// Larger and out-of-range steps: frame counts, clamping and an untouched DAC where no frame runs.
TEST_F(KitTest, FadeStepsOtherThanOne) {
  struct Case {
    const char* name;
    int16_t step;
    Entry start;
    Entry goal;
    int16_t frames;
    Entry end;
  };
  const Case cases[] = {
      {"step 2 ends one short", 2, {0, 63, 30}, {63, 0, 30}, 31, {62, 1, 30}},
      {"step 2 with an even distance", 2, {10, 40, 0}, {20, 30, 1}, 31, {20, 30, 1}},
      {"step 5 clamps upward", 5, {61, 61, 61}, {63, 63, 63}, 12, {63, 63, 63}},
      {"step 5 clamps downward", 5, {2, 3, 4}, {0, 0, 0}, 12, {0, 0, 0}},
      {"step 63 in one frame", 63, {0, 10, 63}, {63, 0, 20}, 1, {63, 0, 20}},
      {"step 64 runs no frame", 64, {1, 2, 3}, {63, 63, 63}, 0, {1, 2, 3}},
      {"largest step runs no frame", 32767, {1, 2, 3}, {63, 63, 63}, 0, {1, 2, 3}},
      {"step -1 runs no frame", -1, {1, 2, 3}, {63, 63, 63}, -63, {1, 2, 3}},
      {"step -5 runs no frame", -5, {1, 2, 3}, {0, 0, 0}, -12, {1, 2, 3}},
      {"step 0 runs nothing", 0, {1, 2, 3}, {63, 63, 63}, 0, {1, 2, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int16_t frames = 99;
    uint64_t elapsed_us = 0;
    run([&] {
      Palette target;
      fill_target(target, uniform(c.goal[0], c.goal[1], c.goal[2]));
      load_dac(uniform(c.start[0], c.start[1], c.start[2]));
      uint64_t before = clock_us();
      frames = fade_palette(c.step, target);
      elapsed_us = clock_us() - before;
    });
    EXPECT_EQ(frames, c.frames);
    for (int i = 0; i < 256; i++) ASSERT_EQ(video().dac[i], c.end) << "entry " << i;
    int run_frames = c.frames > 0 ? c.frames : 0;
    EXPECT_EQ(elapsed_us, (uint64_t)run_frames * (1000 + 256 * 15));
  }
}

// One step-1 fade: each frame is 256 entries at 15 port accesses of 1 us, then a wait of 1 ms.
TEST_F(KitTest, FadeTimingOnTheMachineClock) {
  constexpr uint64_t kFrame_us = 256 * 15 + 1000;
  uint64_t start_us = 0, elapsed_us = 0;
  host.keep_snapshots = true;
  run([&] {
    load_dac(uniform(0, 0, 0));
    Palette target;
    fill_target(target, uniform(63, 63, 63));
    start_us = clock_us();
    fade_palette(1, target);
    elapsed_us = clock_us() - start_us;
  });
  EXPECT_EQ(elapsed_us, 63 * kFrame_us);
  // The wait that ends frame f sees every entry moved f steps, and the next frame not begun.
  for (uint64_t f = 1; f <= 63; f++) {
    SCOPED_TRACE(f);
    const auto& a = host.advances;
    auto wait = std::find_if(a.begin(), a.end(), [&](const Advance& x) {
      return x.deadline_us == start_us + f * kFrame_us;
    });
    ASSERT_NE(wait, a.end());
    const pc::VideoState& v = host.snapshots[(size_t)(wait - a.begin())];
    EXPECT_EQ(v.dac[0], (Entry{(uint8_t)f, (uint8_t)f, (uint8_t)f}));
    EXPECT_EQ(v.dac[255], (Entry{(uint8_t)f, (uint8_t)f, (uint8_t)f}));
  }
}

TEST_F(KitTest, SetDacColorSendsLowBytes) {
  struct Case {
    int16_t index;
    Rgb rgb;
    int entry;
    Entry shown;
  };
  const Case cases[] = {
      {0, {1, 2, 3}, 0, {1, 2, 3}},
      {255, {63, 0, 63}, 255, {63, 0, 63}},
      {300, {10, 20, 30}, 44, {10, 20, 30}},            // 300 & 0xFF = 44
      {-1, {5, 6, 7}, 255, {5, 6, 7}},                  // 0xFFFF
      {7, {256 + 5, 512 + 63, 0x13F}, 7, {5, 63, 63}},  // only the low byte is sent
      {8, {64, 0x7F, -1}, 8, {0, 63, 63}},              // the DAC keeps 6 bits of the byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    run([&] {
      load_dac(uniform(9, 9, 9));
      outp(0x3C6, 0x0F);  // a stray pixel mask is put back to 0xFF by the access
      set_dac_color(c.index, c.rgb);
    });
    for (int i = 0; i < 256; i++) {
      ASSERT_EQ(video().dac[i], i == c.entry ? c.shown : (Entry{9, 9, 9})) << "entry " << i;
    }
    EXPECT_EQ(video().pixel_mask, 0xFF);
  }
}

TEST_F(KitTest, GetDacColorReadsTheEntryOfTheLowByte) {
  std::array<Entry, 256> entries;
  for (int i = 0; i < 256; i++)
    entries[i] = {(uint8_t)(i % 64), (uint8_t)((i * 3) % 64), (uint8_t)(63 - i % 64)};
  struct Case {
    int16_t index;
    int entry;
  };
  const Case cases[] = {{0, 0}, {63, 63}, {200, 200}, {255, 255}, {256 + 17, 17}, {-2, 254}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    Rgb rgb{-1, -1, -1};
    run([&] {
      load_dac(entries);
      get_dac_color(c.index, rgb);
    });
    EXPECT_EQ(rgb.red, entries[c.entry][0]);
    EXPECT_EQ(rgb.green, entries[c.entry][1]);
    EXPECT_EQ(rgb.blue, entries[c.entry][2]);
  }
}

TEST_F(KitTest, CapturePalettesThenFadeToSavedChangesNothing) {
  std::array<Entry, 256> at_start;
  uint64_t elapsed_us = 0;
  int16_t frames = 0;
  uint64_t capture_us = 0;
  run([&] {
    for (int i = 0; i < 256; i++) at_start[i] = video().dac[i];
    uint64_t before_capture = clock_us();
    capture_palettes();
    capture_us = clock_us() - before_capture;
    uint64_t before = clock_us();
    frames = fade_palette(1, saved_palette);
    elapsed_us = clock_us() - before;
  });
  // The machine starts with the adapter's default colours.
  EXPECT_EQ(at_start[7], (Entry{42, 42, 42}));
  EXPECT_EQ(at_start[20], (Entry{42, 21, 0}));
  EXPECT_EQ(at_start[63], (Entry{63, 63, 63}));
  for (int i = 0; i < 256; i++) {
    SCOPED_TRACE(i);
    EXPECT_EQ(saved_palette[i].red, at_start[i][0]);
    EXPECT_EQ(saved_palette[i].green, at_start[i][1]);
    EXPECT_EQ(saved_palette[i].blue, at_start[i][2]);
    EXPECT_EQ(video().dac[i], at_start[i]);
    EXPECT_EQ(black_palette[i].red | black_palette[i].green | black_palette[i].blue, 0);
    EXPECT_EQ(white_palette[i].red & white_palette[i].green & white_palette[i].blue, 63);
    EXPECT_EQ(white_palette[i].red | white_palette[i].green | white_palette[i].blue, 63);
  }
  EXPECT_EQ(capture_us, 256u * 2 * 5);  // two readings of five port accesses per entry
  EXPECT_EQ(frames, 63);
  EXPECT_EQ(elapsed_us, 63u * (256u * 15u + 1000u));
}

// A fade toward white and back to the saved colours, as the programs use the palettes.
TEST_F(KitTest, FlashToWhiteAndBack) {
  run([&] {
    capture_palettes();
    fade_palette(1, white_palette);
    for (int i = 0; i < 256; i++) ASSERT_EQ(video().dac[i], (Entry{63, 63, 63})) << i;
    fade_palette(1, saved_palette);
  });
  EXPECT_EQ(video().dac[1], (Entry{0, 0, 42}));
  EXPECT_EQ(video().dac[56], (Entry{21, 21, 21}));
  EXPECT_EQ(video().dac[64], (Entry{0, 0, 0}));
}

}  // namespace
}  // namespace kit_test
