// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/music_calls_test.cpp: the program's music calls on a headless machine.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assets/bbsintro_assets.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "tests/support/scripted_host.h"
#include "tests/support/trace_events.h"
#include "tests/unit/sound/signal.h"

namespace {

using namespace sound_test;

using test_support::Event;

// The intro's use of the player: started, left to play, then faded, stopped and released at once.
// Port traffic before the start takes time (1 us an access) that the start comes after.
int play_and_sign_off() {
  music_options(false, false);
  for (int i = 0; i < 10; ++i) outp(0x3C8, 0);
  music_start(intro_song);
  delay_ms(3000);
  music_fade();
  music_stop();
  music_release();
  delay_ms(1000);
  return 0;
}

// A program run on the headless host with its sound and its trace captured.
struct HeardRun {
  int status = -1;
  std::vector<int16_t> audio;
  test_support::TraceRecorder trace;
};

HeardRun run_heard(int (*program)()) {
  HeardRun r;
  test_support::ScriptedHost host;
  pc::Machine machine(host);
  host.capture_audio(machine, &r.audio);
  machine.set_trace(&r.trace);
  r.status = machine.run(program);
  return r;
}

TEST(MusicCalls, TracedAndHeardAtTheirMachineTimes) {
  HeardRun r = run_heard(play_and_sign_off);
  EXPECT_EQ(r.status, 0);
  const std::vector<int16_t>& audio = r.audio;
  const std::vector<Event> expected = {{0, "music", "\"call\":\"options\""},
                                       {10, "music", "\"call\":\"start\""},
                                       {3'000'010, "music", "\"call\":\"fade\""},
                                       {3'000'010, "music", "\"call\":\"stop\""},
                                       {3'000'010, "music", "\"call\":\"release\""}};
  EXPECT_EQ(r.trace.named("music"), expected);

  ASSERT_GE(audio.size(), 4u * 44100);
  EXPECT_GT(rms(slice(audio, 0.5, 2.5)), 300);  // the tune plays beside the wait
  // The stop came before the fade could advance, and its ramp of 5 ms is over.
  EXPECT_EQ(peak(slice(audio, 3.006, 0.994)), 0);
}

// A start without a module silences what played and plays nothing; the program goes on.
int start_then_start_nothing() {
  music_start(intro_song);
  delay_ms(1000);
  music_start(nullptr);
  delay_ms(1000);
  return 0;
}

TEST(MusicCalls, StartWithoutAModuleIsSilence) {
  HeardRun r = run_heard(start_then_start_nothing);
  EXPECT_EQ(r.status, 0);
  const std::vector<int16_t>& audio = r.audio;
  EXPECT_EQ(r.trace.named("music").size(), 2u);
  ASSERT_GE(audio.size(), 2u * 44100);
  EXPECT_GT(rms(slice(audio, 0.2, 0.7)), 300);
  EXPECT_EQ(peak(slice(audio, 1.0, 1.0)), 0);
}

}  // namespace
