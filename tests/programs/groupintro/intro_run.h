// SPDX-License-Identifier: GPL-2.0-or-later
// intro_run.h: groupintro on the headless host in this process, and the times its sequence keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_host.h"
#include "tests/support/trace_events.h"

namespace groupintro_test {

// The virtual clock's cost of the sequence. A DAC access is 15 port accesses of 1 us per entry
// and frame (two readings and a write), so a step-1 fade is 63 frames of 256 * 15 us of traffic
// and its 1 ms wait; capturing the palette reads every entry twice (5 accesses a reading).
constexpr uint64_t kFrame_us = 256 * 15 + 1000;
constexpr uint64_t kFade_us = 63 * kFrame_us;  // 304.92 ms
constexpr uint64_t kCapture_us = 256 * 2 * 5;
// A tagline frame: its key test finds the queue empty (a BIOS poll, 55 us), then 50 ms from there.
constexpr uint64_t kTaglineFrame_us = 55 + 50'000;

// Ten fades and the waits after pictures 1, 3 and 4 come before the tagline; four fades and the
// 7.5 s hold of picture 5 after it.
constexpr uint64_t kTaglineStart_us = kCapture_us + 10 * kFade_us + 750'000 + 500'000 + 500'000;
constexpr uint64_t kAfterTagline_us = 4 * kFade_us + 7'500'000;

// How long the tagline runs for a key that goes down at key_us: it is seen at the check of the
// first frame that starts at or after it (at once when it is already waiting).
constexpr uint64_t tagline_us_for_key(uint64_t key_us) {
  if (key_us <= kTaglineStart_us) return 0;
  return (key_us - kTaglineStart_us + kTaglineFrame_us - 1) / kTaglineFrame_us * kTaglineFrame_us;
}

// Start of fade n (0-13) of a run whose tagline ran for `tagline_us`.
uint64_t fade_start_us(int n, uint64_t tagline_us);

using test_support::Event;

struct RunOptions {
  std::string keys;                // headless-run key script
  std::vector<uint64_t> shots_us;  // capture times
  int stdout_fd = -1;              // >= 0: standard output redirected there
  int (*prompt)() = nullptr;       // runs first on the same machine, as the DOS prompt would
};

struct RunResult {
  int status = -1;
  std::vector<pc::HeadlessHost::Capture> shots;
  pc::VideoState end_video;
  uint64_t end_us = 0;
  std::vector<Event> events;
  // What the next program would find: every code DOS still hands out without waiting.
  std::vector<unsigned> codes_left;

  std::vector<Event> named(const std::string& name) const;
};

RunResult run_intro(const RunOptions& options);

// A key script: these keys going down at t_us (whole milliseconds), e.g. "@6000x".
std::string keys_at(uint64_t t_us, const std::string& keys = "x");

using test_support::attr_at;
using test_support::char_at;
using test_support::row_text;

}  // namespace groupintro_test
