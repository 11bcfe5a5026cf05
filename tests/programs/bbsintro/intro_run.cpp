// SPDX-License-Identifier: GPL-2.0-or-later
// intro_run.cpp: runs bbsintro on a fresh headless machine and keeps what a test looks at.
#include "tests/programs/bbsintro/intro_run.h"

#include "bbsintro/bbsintro.h"
#include "tests/support/scripted_host.h"

namespace bbsintro_test {

// The rate is in millihertz, so a period is 10^9 / rate microseconds. Multiplying by n before
// dividing keeps rounding from adding up: retrace 128 at 70,086 mHz falls at 1,826,327 us.
uint64_t retrace_us(uint64_t mode_set_us, uint64_t n, uint64_t refresh_mHz) {
  return mode_set_us + n * 1'000'000'000ULL / refresh_mHz;
}

uint64_t frame_shown_us(uint64_t k) { return retrace_us(0, k + 1, pc::kRefreshMode26_mHz) - 1000; }

uint64_t frame_at_us(uint64_t t_us) {
  // This first estimate can be one off because retrace_us rounds down; the loops settle it. At
  // 59,940 mHz retrace 1 is at 16,683 us, yet for that time the division gives 0.
  uint64_t n = t_us * pc::kRefreshMode26_mHz / 1'000'000'000ULL;
  while (retrace_us(0, n + 1, pc::kRefreshMode26_mHz) <= t_us) ++n;
  while (n > 0 && retrace_us(0, n, pc::kRefreshMode26_mHz) > t_us) --n;
  return n;
}

uint64_t RunResult::mode_set_us(int mode, int n) const {
  const std::string field = "\"mode\":" + std::to_string(mode);
  for (const Event& e : events) {
    // n counts down only on events that match, since && stops earlier for the others.
    if (e.name == "mode" && e.fields == field && n-- == 0) return e.t_us;
  }
  return UINT64_MAX;
}

std::vector<Event> RunResult::named(const std::string& name) const {
  return test_support::named(events, name);
}

RunResult run_intro(const RunOptions& options) {
  RunResult result;
  test_support::ScriptedHost host;
  // All input, shots and the limit go to the host before the machine runs.
  host.add_script(options.keys);
  for (const PortWrite& w : options.port_writes) host.press_on_port(w.key, w.t_us, w.tapped);
  for (uint64_t t : options.shots_us) host.add_shot(t);
  host.set_time_limit_us(options.limit_us);

  pc::Machine machine(host);
  test_support::TraceRecorder trace;
  machine.set_trace(&trace);
  if (options.stdout_fd >= 0) machine.set_stdout(pc::StdoutTarget::Redirected, options.stdout_fd);
  result.status = machine.run(bbsintro::program_main);
  result.end = host.end();
  result.shots = host.captures();
  result.end_video = host.end_capture().video;
  result.end_us = host.end_time_us();
  // Asked while the machine still exists; it is local to this function, so everything a test needs
  // is put into the result.
  result.keystroke_left_queued = machine.key_waiting();
  result.events = trace.events;
  result.messages = host.messages();
  return result;
}

}  // namespace bbsintro_test
