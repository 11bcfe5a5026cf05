// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/kit/kit_fixture.h: a machine on the suites' scripted host, and screen helpers, for the
// kit's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/screen_image.h"
#include "platform/machine/machine.h"
#include "tests/support/screen_cells.h"
#include "tests/support/scripted_host.h"
#include "tests/support/trace_events.h"

namespace kit_test {

using test_support::Advance;

// The kit's static state as at program start.
void reset_kit_state();

class KitTest : public ::testing::Test {
 protected:
  // Runs body as a program on a new machine driven by host (kit state reset first); returns the
  // exit status. The machine stays for inspection until the next run.
  int run(const std::function<void()>& body);

  const pc::VideoState& video() const { return machine->video(); }
  uint8_t ch(int col, int row) const;
  uint8_t attr(int col, int row) const;
  // Characters of row from column `from` to `to`, inclusive.
  std::string text(int row, int from, int to) const;

  test_support::ScriptedHost host;
  test_support::TraceRecorder trace;
  std::unique_ptr<pc::Machine> machine;
};

using test_support::attr_at;
using test_support::char_at;

// A picture whose every cell differs from its neighbours' and from other patterns' cells.
template <int Rows>
ScreenImage<Rows> pattern_image(int pattern) {
  ScreenImage<Rows> image{};
  for (int row = 0; row < Rows; row++) {
    for (int col = 0; col < 80; col++) {
      image.cells[(row * 80 + col) * 2] = (uint8_t)(33 + (row * 7 + col + pattern * 31) % 90);
      image.cells[(row * 80 + col) * 2 + 1] = (uint8_t)(1 + (row + col * 3 + pattern * 5) % 127);
    }
  }
  return image;
}

}  // namespace kit_test
