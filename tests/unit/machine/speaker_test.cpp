// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/speaker_test.cpp: the program's tones and the bell sounded over them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <vector>

#include "tests/unit/machine/test_machine.h"

namespace pc_test {
namespace {

// Records the machine's audio from construction on and judges it by its loudest sample in windows
// of machine time. Each test runs a whole program first and looks at the windows afterwards, so
// they must match the delays in the program's body.
class SpeakerTest : public ::testing::Test, public MachineFixture {
 protected:
  SpeakerTest() { host.capture_audio(machine, &samples); }

  // The loudest sample between two machine times.
  int peak(uint64_t from_ms, uint64_t to_ms) const {
    const size_t from = static_cast<size_t>(from_ms * pc::Mixer::kRateHz / 1000);
    // A window past the end of the capture is cut short; an empty one peaks at 0, which silent()
    // accepts and sounds() refuses.
    const size_t to =
        std::min(samples.size(), static_cast<size_t>(to_ms * pc::Mixer::kRateHz / 1000));
    int loudest = 0;
    for (size_t i = from; i < to; ++i) loudest = std::max(loudest, std::abs(int{samples[i]}));
    return loudest;
  }
  // Not the opposite of silent(): a peak from 50 to 1000 satisfies neither.
  bool sounds(uint64_t from_ms, uint64_t to_ms) const { return peak(from_ms, to_ms) > 1000; }
  bool silent(uint64_t from_ms, uint64_t to_ms) const { return peak(from_ms, to_ms) < 50; }

  std::vector<int16_t> samples;
};

TEST_F(SpeakerTest, TonesAreTracedAtTheirTimes) {
  run([] {
    speaker_tone(1200);
    delay_ms(30);
    speaker_off();
  });
  EXPECT_EQ(trace.named("tone"), (std::vector<Event>{{0, "tone", "\"hz\":1200"}}));
  EXPECT_EQ(trace.named("tone_off"), (std::vector<Event>{{30000, "tone_off", ""}}));
  EXPECT_TRUE(sounds(0, 30));
  EXPECT_TRUE(silent(40, 100));
}

TEST_F(SpeakerTest, TheBellSoundsAShortBeepWithoutHoldingTheProgram) {
  run([] {
    console_put_char(7);
    delay_ms(600);
  });
  EXPECT_TRUE(sounds(0, 200));
  EXPECT_TRUE(silent(300, 600));
}

TEST_F(SpeakerTest, AfterTheBellTheProgramsToneGoesOn) {
  run([] {
    speaker_tone(440);
    delay_ms(10);
    console_put_char(7);
    delay_ms(590);
    speaker_off();
    delay_ms(100);
  });
  // By 300 ms the bell is over, so only the program's tone, held until 10 + 590 = 600 ms, can be
  // heard.
  EXPECT_TRUE(sounds(300, 600));
  EXPECT_TRUE(silent(610, 700));
}

TEST_F(SpeakerTest, TheBellEndsOnTimeWhileTheProgramWaitsForAKey) {
  // The key comes at 2000 ms and the last delay runs to 2100, so the silent window covers the wait
  // itself.
  host.type('k', 0x25, 2000);
  run([] {
    console_put_char(7);
    dos_read_key();
    delay_ms(100);
  });
  EXPECT_TRUE(sounds(0, 200));
  EXPECT_TRUE(silent(300, 2100));
}

}  // namespace
}  // namespace pc_test
