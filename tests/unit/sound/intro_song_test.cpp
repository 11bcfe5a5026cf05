// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/intro_song_test.cpp: the tune's make-up, and what it sounds like when played.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>

#include "assets/bbsintro_assets.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mixer_hsc_module.h"
#include "platform/sound/mixer_music.h"
#include "tests/unit/sound/signal.h"
#include "tools/hsc-compose/module.h"
#include "tools/hsc-compose/score.h"

namespace {

using namespace sound_test;

constexpr size_t kOrderAt = 1536;
constexpr size_t kPatternsAt = 1587;
constexpr int kTicksPerRow = 2;
constexpr int kTicksPerPattern = 64 * kTicksPerRow;
constexpr double kTickS = 65536.0 / 1193182.0;

constexpr size_t kLastEntry = 22;
constexpr uint8_t kLoopEntry = 1;  // the build: a repeat leaves the intro out

TEST(IntroSong, MakeUp) {
  ASSERT_EQ(sizeof(intro_song), 10803u);
  std::set<int> played;
  for (size_t i = 0; i < kLastEntry; ++i) {
    EXPECT_LT(intro_song[kOrderAt + i], 8) << "order entry " << i;
    played.insert(intro_song[kOrderAt + i]);
  }
  EXPECT_EQ(played.size(), 8u) << "every pattern is played";
  EXPECT_EQ(intro_song[kOrderAt + kLastEntry], 0x80 | kLoopEntry) << "the last entry jumps back";
  for (size_t i = kLastEntry + 1; i < 51; ++i)
    EXPECT_EQ(intro_song[kOrderAt + i], 0xFF) << "order entry " << i;

  auto instrument_defined = [](int n) {
    return std::any_of(intro_song + n * 12, intro_song + n * 12 + 12,
                       [](uint8_t b) { return b != 0; });
  };
  for (int n = 0; n < 9; ++n)
    EXPECT_TRUE(instrument_defined(n)) << "channel " << n << " starts on instrument " << n;
  for (size_t at = kPatternsAt; at < sizeof(intro_song); at += 2) {
    const uint8_t note = intro_song[at], effect = intro_song[at + 1];
    const size_t cell = (at - kPatternsAt) / 2;
    if (note == 0x80) {
      EXPECT_TRUE(instrument_defined(effect)) << "cell " << cell;
    } else {
      EXPECT_TRUE(note <= 96 || note == 0x7F) << "cell " << cell;
    }
    // Every pattern runs its 64 rows: no position jumps or pattern breaks.
    if (note != 0x80) {
      EXPECT_TRUE((effect & 0xF0) != 0xD0 && effect != 0x01) << "cell " << cell;
    }
  }
  // The tempo: the first row sets two ticks a row (the player's own default too).
  bool speed_set = false;
  for (size_t ch = 0; ch < 9; ++ch)
    speed_set |= intro_song[kPatternsAt + intro_song[kOrderAt] * 1152 + ch * 2 + 1] == 0xF1;
  EXPECT_TRUE(speed_set);
}

TEST(IntroSong, IsWhatItsScoreCompilesTo) {
  const std::string path =
      (std::filesystem::path(KELVRA_SOURCE_DIR) / "assets/bbsintro/intro_song.score").string();
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto module = hsc_compose::build_module(hsc_compose::parse_score(text, path));
  EXPECT_EQ(module, std::vector<uint8_t>(intro_song, intro_song + sizeof(intro_song)));
}

TEST(IntroSong, LoopsBackToTheBuildAfterItsLastPattern) {
  pc::MusicPlayer player(pc::Mixer::kRateHz);
  ASSERT_TRUE(player.start(std::vector<uint8_t>(intro_song, intro_song + sizeof(intro_song))));
  auto run_to_tick = [&](uint64_t tick) {
    while (player.ticks() < tick) player.render(nullptr, 64);
  };
  // Rows fall on ticks 1, 3, 5...: row r of the n-th pattern played on tick 128 n + 2 r + 1.
  constexpr uint64_t kPass = kLastEntry * kTicksPerPattern;  // the intro and one pass
  constexpr uint64_t kLoop = (kLastEntry - kLoopEntry) * kTicksPerPattern;
  const struct {
    uint64_t tick;
    unsigned order;
    unsigned next_row;
  } stops[] = {
      {1, 0, 1},
      {127, 1, 0},  // row 63 played: the next entry is due
      {128, 1, 0},
      {129, 1, 1},
      {kPass - kTicksPerPattern + 1, kLastEntry - 1, 1},  // the last pattern
      {kPass - 1, kLastEntry, 0},                         // its row 63: the jump is due
      {kPass + 1, kLoopEntry, 1},                         // the build again, not the intro
      {kPass + kTicksPerPattern + 1, kLoopEntry + 1, 1},
      {kPass + kLoop + 1, kLoopEntry, 1},  // and so on, each pass the same
  };
  for (const auto& s : stops) {
    run_to_tick(s.tick);
    EXPECT_EQ(player.order(), s.order) << "tick " << s.tick;
    EXPECT_EQ(player.row(), s.next_row) << "tick " << s.tick;
  }
}

class IntroSongSound : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    pc::Mixer mixer;
    sound_ = new std::vector<int16_t>;
    mixer.set_capture(sound_);
    mixer.music_start(intro_song, pc::hsc::module_size(intro_song), 0);
    mixer.render_until(40'000'000);
  }
  static void TearDownTestSuite() {
    delete sound_;
    sound_ = nullptr;
  }
  static std::vector<int16_t>* sound_;
};
std::vector<int16_t>* IntroSongSound::sound_ = nullptr;

TEST_F(IntroSongSound, NeitherSilentNorClipped) {
  const auto& s = *sound_;
  EXPECT_GT(rms(s), 1000);
  EXPECT_LT(peak(s), 29000);
  for (double at = 0.0; at < 40.0; at += 2.0)
    EXPECT_GT(rms(slice(s, at, 2.0)), 300) << "at " << at << " s";
}

TEST_F(IntroSongSound, EnergyInTheBassAndLeadBands) {
  // From the second pattern on the bass drives; the lead has the hook from the third.
  const auto band = slice(*sound_, 2 * 64 * 2 * kTickS, 20.0);
  EXPECT_GT(band_share(band, 50, 250), 0.15);
  EXPECT_GT(band_share(band, 400, 1100), 0.05);
  EXPECT_LT(band_share(band, 8000, 20000), 0.2);
}

TEST_F(IntroSongSound, OnsetsFallOnTheRowsAndTheBeat) {
  // Energy rise per tick, folded onto the eight ticks of a beat (four rows of two ticks): notes
  // start only on the ticks that play a row, and most strongly on the beat.
  const auto s = slice(*sound_, 2 * 64 * 2 * kTickS, 30.0);
  const double tick_samples = kRate * kTickS;
  std::vector<double> energy;
  for (double at = 0; at + tick_samples < static_cast<double>(s.size()); at += tick_samples) {
    double e = 0;
    for (size_t i = static_cast<size_t>(at); i < static_cast<size_t>(at + tick_samples); ++i)
      e += double(s[i]) * s[i];
    energy.push_back(e);
  }
  std::vector<double> folded(8, 0.0);
  for (size_t t = 1; t < energy.size(); ++t)
    folded[t % 8] += std::max(0.0, energy[t] - energy[t - 1]);
  const size_t best =
      static_cast<size_t>(std::max_element(folded.begin(), folded.end()) - folded.begin());
  double on_rows = 0, between = 0;
  for (size_t i = 0; i < 8; ++i) ((i % 2) == (best % 2) ? on_rows : between) += folded[i];
  EXPECT_LT(between, 0.01 * on_rows);
  for (size_t i = 0; i < 8; ++i) {
    if (i == best) continue;
    EXPECT_GT(folded[best], 1.1 * folded[i]) << "tick " << i << " of the beat";
  }
}

}  // namespace
