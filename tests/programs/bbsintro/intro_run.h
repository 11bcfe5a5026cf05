// SPDX-License-Identifier: GPL-2.0-or-later
// intro_run.h: bbsintro on the headless host in this process: key script, shots, trace, stdout.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_host.h"
#include "tests/support/trace_events.h"

namespace bbsintro_test {

// Retrace n of a mode's refresh schedule starts n periods after the mode set.
uint64_t retrace_us(uint64_t mode_set_us, uint64_t n, uint64_t refresh_mHz);
// In the 80x60 mode, set at time 0 by the intro: frame k runs after retrace k ends, and its
// picture stands until retrace k + 1; this is a time just before that retrace.
uint64_t frame_shown_us(uint64_t k);
// The frame whose work was under way at time t (the last retrace at or before t).
uint64_t frame_at_us(uint64_t t_us);

using test_support::Event;

// A key that goes down at a machine time with no keystroke, only its codes on the keyboard
// controller's port; released at the same instant, it is a tap that no frame can see.
struct PortWrite {
  uint64_t t_us = 0;
  pc::Key key = pc::Key::None;
  bool tapped = false;
};

struct RunOptions {
  std::string keys;                    // headless-run key script
  std::vector<PortWrite> port_writes;  // in time order
  std::vector<uint64_t> shots_us;      // capture times
  uint64_t limit_us = 20'000'000;      // virtual time limit
  int stdout_fd = -1;                  // >= 0: standard output redirected there
};

struct RunResult {
  int status = -1;
  pc::HeadlessHost::End end = pc::HeadlessHost::End::NotYet;
  std::vector<pc::HeadlessHost::Capture> shots;
  pc::VideoState end_video;
  uint64_t end_us = 0;
  std::vector<Event> events;
  bool keystroke_left_queued = false;
  std::vector<std::string> messages;

  // Machine time of the n-th (from 0) mode set to `mode`; UINT64_MAX when there is none.
  uint64_t mode_set_us(int mode, int n = 0) const;
  std::vector<Event> named(const std::string& name) const;
};

RunResult run_intro(const RunOptions& options);

using test_support::attr_at;
using test_support::char_at;
using test_support::row_text;

}  // namespace bbsintro_test
