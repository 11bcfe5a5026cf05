// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/host/headless/headless_host_test.cpp: the headless host's clock, key timeline, shots
// and early ends.
#include "platform/host/headless/headless_host.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "platform/sound/mixer.h"

namespace {

using ::testing::HasSubstr;

// Parses a script from time 0 and returns its keys. A parse error is only an EXPECT, so it marks
// the test failed and prints the parser's message, but the run still goes on.
std::vector<pc::ScriptKey> script(const char* text) {
  std::vector<pc::ScriptKey> keys;
  uint64_t t = 0;
  std::string error;
  EXPECT_TRUE(pc::parse_key_script(text, keys, t, &error)) << error;
  return keys;
}

// A host together with the messages it sends. The sink captures this, so a HostRun must stay where
// it was built. Limits, shots and keys are set on host before go().
struct HostRun {
  pc::HeadlessHost host;
  std::vector<std::string> messages;
  HostRun() {
    host.set_message_sink([this](const std::string& m) { messages.push_back(m); });
  }
  // The machine lives only for this call, so tests read the outcome from host, which outlives it,
  // and from the returned status.
  int go(int (*entry)()) {
    pc::Machine machine(host);
    return machine.run(entry);
  }
};

// Writes the hundreds digit of the time in cell 1 every 100 ms, for 1 s.
int counter_program() {
  // Digit i stands from i * 100 ms up to the next write. '9' is written at 900 ms, and the last
  // delay carries the clock to 1,000 ms before the program returns.
  for (int i = 0; i < 10; ++i) {
    text_memory()[0] = static_cast<uint8_t>('0' + i);
    delay_ms(100);
  }
  return 0;
}

TEST(HeadlessHost, ShotShowsTheScreenJustBeforeTheClockPassesItsTime) {
  struct Case {
    uint64_t ms;
    char expected;
  };
  // The pair 99 and 100 pins the boundary: a write made at exactly 100 ms is still in the shot for
  // 100 ms, because the clock has not yet moved past it. For the same reason the shot at 0 already
  // shows '0'. The one at 5,000 ms lies beyond the program's end at 1,000 ms.
  const Case cases[] = {{0, '0'},   {50, '0'},  {99, '0'},  {100, '1'},
                        {101, '1'}, {950, '9'}, {5000, '9'}};
  HostRun run;
  for (const Case& c : cases) run.host.add_shot(c.ms * 1000);
  EXPECT_EQ(run.go(&counter_program), 0);
  for (size_t i = 0; i < std::size(cases); ++i) {
    EXPECT_EQ(run.host.captures()[i].video.cells[0], cases[i].expected) << cases[i].ms;
  }
  EXPECT_EQ(run.host.captures()[6].taken_us, 1'000'000u);  // after the end: the last screen
  EXPECT_EQ(run.host.end(), pc::HeadlessHost::End::Program);
  EXPECT_TRUE(run.messages.empty());
}

TEST(HeadlessHost, TimeLimitStopsTheClockAtTheLimit) {
  HostRun run;
  // The limit falls inside the delay from 400 to 500 ms, so the run must be cut off in mid-wait.
  // The shot at 449 ms still shows the '4' written at 400 ms, and status 124 replaces the
  // program's own 0.
  run.host.set_time_limit_us(450'000);
  run.host.add_shot(449'000);
  EXPECT_EQ(run.go(&counter_program), 124);
  EXPECT_EQ(run.host.end(), pc::HeadlessHost::End::TimeLimit);
  EXPECT_EQ(run.host.end_time_us(), 450'000u);
  EXPECT_EQ(run.host.captures()[0].video.cells[0], '4');
  ASSERT_EQ(run.messages.size(), 1u);
  EXPECT_THAT(run.messages[0], HasSubstr("time limit of 450 ms"));
}

// Returns 5 only once both reads have been given a key, which tells a normal end from the host's
// 124 and 125.
int read_two_keys() {
  delay_ms(10);
  bios_read_key();
  bios_read_key();
  return 5;
}

TEST(HeadlessHost, WaitForKeyJumpsToTheNextKeyOrEndsWhenNoneIsLeft) {
  {
    HostRun run;
    // The clock goes from 10 ms to 700 for the first read and to 900 for the second, where the
    // program returns.
    run.host.add_keys(script("@700a@900b"));
    EXPECT_EQ(run.go(&read_two_keys), 5);
    EXPECT_EQ(run.host.end_time_us(), 900'000u);
  }
  {
    HostRun run;
    // The only key satisfies the first read. The second finds none left, so the clock stays at 700
    // ms and the run ends with 125.
    run.host.add_keys(script("@700a"));
    EXPECT_EQ(run.go(&read_two_keys), 125);
    EXPECT_EQ(run.host.end(), pc::HeadlessHost::End::KeysExhausted);
    EXPECT_EQ(run.host.end_time_us(), 700'000u);
    EXPECT_THAT(run.messages.at(0), HasSubstr("waits for a key at 700 ms"));
  }
  {
    HostRun run;  // a lone shift is no keystroke: the wait goes on past it
    // The x at 200 ms serves the first read. The second takes in the Alt of the same time, which
    // types nothing, so no keys are left when the run ends.
    run.host.add_keys(script("@100<Shift>@200x<Alt>"));
    EXPECT_EQ(run.go(&read_two_keys), 125);
    EXPECT_EQ(run.host.end_time_us(), 200'000u);
    EXPECT_EQ(run.host.keys_left(), 0u);
  }
  {
    HostRun run;
    // The limit lies between the two keys: a is read at 700 ms, then the jump towards 900 stops at
    // 800 with 124.
    run.host.set_time_limit_us(800'000);
    run.host.add_keys(script("@700a@900b"));
    EXPECT_EQ(run.go(&read_two_keys), 124);
    EXPECT_EQ(run.host.end_time_us(), 800'000u);
  }
}

// The DOS status test meets the break key as the host delivers it.
int poll_dos_status() {
  // The loop has no exit of its own, so the run can end only from inside one of the DOS calls.
  // Reading each waiting key clears the a and b of the second script before the break arrives.
  for (;;) {
    if (dos_key_waiting()) dos_read_key();
    delay_ms(5);
  }
}

TEST(HeadlessHost, BreakKeysEndTheProgramThroughTheDosStatusTest) {
  for (const char* keys : {"@30<Ctrl-C>", "ab@30<Ctrl-Break>"}) {
    HostRun run;
    run.host.add_keys(script(keys));
    EXPECT_EQ(run.go(&poll_dos_status), 130) << keys;
    // Taken at the first status test after 30 ms, before the next 5 ms wait is over.
    EXPECT_GE(run.host.end_time_us(), 30'000u) << keys;
    EXPECT_LT(run.host.end_time_us(), 35'000u) << keys;
    EXPECT_EQ(run.host.end(), pc::HeadlessHost::End::Program);
  }
}

int beep_then_rest() {
  speaker_tone(440);
  delay_ms(250);
  speaker_off();
  delay_ms(250);
  return 0;
}

TEST(HeadlessHost, AudioIsClockedToTheEndOfTheRun) {
  HostRun run;
  std::vector<int16_t> samples;
  run.host.capture_audio(&samples);
  // Built here and not through go(), because the capture buffer has to be set on the machine's
  // mixer before the program runs.
  pc::Machine machine(run.host);
  machine.mixer().set_capture(&samples);
  EXPECT_EQ(machine.run(&beep_then_rest), 0);
  EXPECT_NEAR(static_cast<double>(samples.size()), pc::Mixer::kRateHz * 0.5, 1.0);
  int changes = 0;
  // Only the first half of the samples holds the tone. 440 Hz for 0.25 s is 110 cycles, hence 220
  // sign changes, give or take 4. Zero counts as not positive, so silence adds none.
  for (size_t n = 1; n < samples.size() / 2; ++n)
    changes += (samples[n] > 0) != (samples[n - 1] > 0);
  EXPECT_NEAR(changes, 2 * 440 / 4, 4);  // 440 Hz for a quarter second: two crossings a cycle
}

int one_second_then_80x60() {
  delay_ms(1000);
  bios_set_video_mode(0x26);
  // Written straight after the mode change with no delay between, so refreshes from 1,000 ms on
  // are expected to show the X.
  text_memory()[0] = 'X';
  delay_ms(1000);
  return 0;
}

TEST(HeadlessHost, RefreshesArePresentedOnTheModesSchedule) {
  HostRun run;
  std::vector<uint64_t> times;
  std::vector<uint8_t> first_cell;
  // Both vectors grow by one at each refresh, so the same index in them means the same refresh.
  run.host.set_frame_sink([&](const pc::Machine& machine, uint64_t t_us) {
    times.push_back(t_us);
    first_cell.push_back(machine.video().cells[0]);
  });
  EXPECT_EQ(run.go(&one_second_then_80x60), 0);
  // Counts refreshes in a half-open second: one at exactly 1,000,000 us belongs to the second
  // mode, not the first.
  const auto in_second = [&](uint64_t from_us) {
    return static_cast<int>(std::count_if(times.begin(), times.end(), [&](uint64_t t) {
      return t >= from_us && t < from_us + 1'000'000;
    }));
  };
  EXPECT_NEAR(in_second(0), 70, 1);          // 70.086 Hz
  EXPECT_NEAR(in_second(1'000'000), 60, 1);  // 59.94 Hz
  EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
  // With the sorted check above, this makes the times strictly increasing: no refresh is presented
  // twice.
  EXPECT_EQ(std::adjacent_find(times.begin(), times.end()), times.end());
  for (size_t i = 0; i < times.size(); ++i) {
    EXPECT_EQ(first_cell[i], times[i] < 1'000'000 ? ' ' : 'X') << times[i];
  }
}

}  // namespace
