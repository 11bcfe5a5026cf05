// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/test_machine.h: a machine on the suites' scripted host, for the virtual PC's
// tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "platform/sound/mixer.h"
#include "tests/support/scripted_host.h"
#include "tests/support/trace_events.h"

namespace pc_test {

using test_support::Event;

// A fresh machine per test, its trace recorded; run() executes a body as the program, on the
// machine.
class MachineFixture {
 public:
  MachineFixture() { machine.set_trace(&trace); }
  int run(const std::function<void()>& body) { return test_support::run_as_program(machine, body); }
  const pc::VideoState& video() const { return machine.video(); }
  // Character and attribute of the cell at (col, row), 1-based.
  std::pair<uint8_t, uint8_t> cell(int col, int row) const {
    const size_t i =
        (static_cast<size_t>(row - 1) * pc::kColumns + static_cast<size_t>(col - 1)) * 2;
    return {video().cells[i], video().cells[i + 1]};
  }
  std::string row_text(int row, int from_col, int count) const {
    std::string out;
    for (int c = from_col; c < from_col + count; ++c) out += static_cast<char>(cell(c, row).first);
    return out;
  }

  test_support::ScriptedHost host;
  pc::Machine machine{host};
  test_support::TraceRecorder trace;
};

}  // namespace pc_test
