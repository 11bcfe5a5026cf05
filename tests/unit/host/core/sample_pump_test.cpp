// SPDX-License-Identifier: GPL-2.0-or-later
// The sound of a host that pushes it: rendered ahead of the clock, posted a block at a time, and
// silence told once, on a clock of the test's own.
#include "platform/host/core/sample_pump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pc {
namespace {

struct RecordingSink final : SampleSink {
  std::vector<size_t> blocks;      // the size of each post
  std::vector<std::string> calls;  // "play" and "quiet 0/1", in order
  size_t samples = 0;
  bool listens = true;

  void play(std::span<const int16_t> s) override {
    blocks.push_back(s.size());
    samples += s.size();
    calls.push_back("play");
  }
  void set_quiet(bool quiet) override { calls.push_back(quiet ? "quiet 1" : "quiet 0"); }
  bool listening() const override { return listens; }
};

uint64_t samples_by(uint64_t elapsed_us) {
  return (elapsed_us + SamplePump::kLead_us) * Mixer::kRateHz / 1'000'000;
}

TEST(SamplePump, SoundGoesOutInWholeBlocksAheadOfTheClock) {
  Mixer mixer;
  mixer.set_free_running(true);
  mixer.set_speaker(440, 0);
  RecordingSink sink;
  SamplePump pump(sink);
  pump.start(1'000'000);
  // Wakes every 5 ms for a second: each post is at least a block, and together they hold every
  // sample due by the last wake and the lead, less what waits for a whole block.
  for (uint64_t t = 0; t <= 1'000'000; t += 5'000) pump.pump(mixer, 1'000'000 + t);
  ASSERT_FALSE(sink.blocks.empty());
  for (size_t n : sink.blocks) EXPECT_GE(n, SamplePump::kBlockSamples);
  EXPECT_LE(sink.samples, samples_by(1'000'000));
  EXPECT_GT(sink.samples + SamplePump::kBlockSamples, samples_by(1'000'000));
  EXPECT_FALSE(pump.quiet());
}

TEST(SamplePump, ASecondOfSilenceIsToldOnceAndTheNextSoundWakesTheOutput) {
  Mixer mixer;
  mixer.set_free_running(true);
  RecordingSink sink;
  SamplePump pump(sink);
  pump.start(0);
  for (uint64_t t = 0; t <= 3'000'000; t += 10'000) pump.pump(mixer, t);
  // Silence is posted until it has lasted a second, then told once; nothing more while quiet.
  ASSERT_FALSE(sink.calls.empty());
  EXPECT_EQ(sink.calls.back(), "quiet 1");
  EXPECT_EQ(std::count(sink.calls.begin(), sink.calls.end(), "quiet 1"), 1);
  // Everything rendered up to the wake that completed the second went out, nothing after it.
  EXPECT_GE(sink.samples, SamplePump::kSilenceBeforeQuiet);
  EXPECT_LT(sink.samples, SamplePump::kSilenceBeforeQuiet + Mixer::kRateHz / 100);
  EXPECT_TRUE(pump.quiet());

  const size_t before = sink.calls.size();
  mixer.set_speaker(440, 0);
  pump.pump(mixer, 3'050'000);
  ASSERT_GT(sink.calls.size(), before);
  EXPECT_EQ(sink.calls[before], "quiet 0");
  EXPECT_FALSE(pump.quiet());
  pump.end();
  EXPECT_EQ(sink.calls.back(), "quiet 1");
}

// With no audio device running nothing is rendered or posted, however long it lasts; when one
// runs again, the sound due from then on goes out at once, ahead of the clock as before.
TEST(SamplePump, NothingGoesOutWhileNobodyListens) {
  Mixer mixer;
  mixer.set_free_running(true);
  mixer.set_speaker(440, 0);
  RecordingSink sink;
  sink.listens = false;
  SamplePump pump(sink);
  pump.start(0);
  EXPECT_FALSE(pump.posting());
  for (uint64_t t = 0; t <= 5'000'000; t += 500'000) pump.pump(mixer, t);
  EXPECT_TRUE(sink.calls.empty());
  EXPECT_FALSE(pump.quiet());

  sink.listens = true;
  EXPECT_TRUE(pump.posting());
  pump.pump(mixer, 5'050'000);
  EXPECT_EQ(sink.calls, std::vector<std::string>{"play"});
  EXPECT_EQ(sink.samples, samples_by(5'050'000) - samples_by(5'000'000));
}

}  // namespace
}  // namespace pc
