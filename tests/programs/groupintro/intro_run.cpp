// SPDX-License-Identifier: GPL-2.0-or-later
// intro_run.cpp: runs groupintro on a fresh headless machine and keeps what a test looks at.
#include "tests/programs/groupintro/intro_run.h"

#include <gtest/gtest.h>

#include "groupintro/groupintro.h"
#include "platform/machine/pc.h"
#include "tests/support/scripted_host.h"

namespace groupintro_test {

uint64_t fade_start_us(int n, uint64_t tagline_us) {
  // Fades 0-9 before the tagline, with the waits after fades 1, 3 and 5; 10-13 after it, with
  // the hold of picture 5 after fade 11.
  uint64_t t = kCapture_us + static_cast<uint64_t>(n) * kFade_us;
  if (n >= 2) t += 750'000;
  if (n >= 4) t += 500'000;
  if (n >= 6) t += 500'000;
  if (n >= 10) t += tagline_us;
  if (n >= 12) t += 7'500'000;
  return t;
}

std::vector<Event> RunResult::named(const std::string& name) const {
  return test_support::named(events, name);
}

RunResult run_intro(const RunOptions& options) {
  RunResult result;
  test_support::ScriptedHost host;
  host.add_script(options.keys);
  host.set_time_limit_us(60'000'000);

  pc::Machine machine(host);
  if (options.prompt != nullptr) machine.run(options.prompt);
  for (uint64_t t : options.shots_us) host.add_shot(t);  // after the prompt, which would take them
  test_support::TraceRecorder trace;
  machine.set_trace(&trace);
  if (options.stdout_fd >= 0) machine.set_stdout(pc::StdoutTarget::Redirected, options.stdout_fd);
  const uint64_t start_us = machine.now_us();
  EXPECT_EQ(start_us, 0u) << "the prompt must spend no time, or every time below shifts";
  result.status = machine.run(groupintro::program_main);
  result.shots = host.captures();
  result.end_video = host.end_capture().video;
  result.end_us = machine.now_us();
  result.events = trace.events;
  machine.set_trace(nullptr);
  for (const std::string& line : host.messages()) ADD_FAILURE() << line;
  // The program after the intro: takes whatever is already waiting, without waiting itself.
  test_support::run_as_program(machine, [&] {
    while (dos_key_waiting()) result.codes_left.push_back(dos_read_key());
  });
  return result;
}

std::string keys_at(uint64_t t_us, const std::string& keys) {
  std::string script("@");
  script += std::to_string(t_us / 1000);
  script += keys;
  return script;
}

}  // namespace groupintro_test
