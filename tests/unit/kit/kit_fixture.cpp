// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/kit/kit_fixture.cpp: the kit's tests' program runner and screen helpers.
#include "kit_fixture.h"

#include <algorithm>
#include <memory>

#include "kit/palette.h"
#include "kit/typing.h"
#include "platform/machine/pc.h"

namespace kit_test {

void reset_kit_state() {
  random_seed = 1;
  // The first marquee_step moves this to -79, still a blank row; the text enters column 78 at -78.
  marquee_pos = -80;
  std::fill(std::begin(black_palette), std::end(black_palette), Rgb{});
  std::fill(std::begin(white_palette), std::end(white_palette), Rgb{});
  std::fill(std::begin(saved_palette), std::end(saved_palette), Rgb{});
}

int KitTest::run(const std::function<void()>& body) {
  // Only the machine is new: host and trace carry over, so a test that runs twice and checks
  // host.advances must assign a fresh ScriptedHost between runs.
  machine = std::make_unique<pc::Machine>(host);
  machine->set_trace(&trace);
  return test_support::run_as_program(*machine, [&] {
    reset_kit_state();
    body();
  });
}

uint8_t KitTest::ch(int col, int row) const { return char_at(video(), col, row); }
uint8_t KitTest::attr(int col, int row) const { return attr_at(video(), col, row); }

std::string KitTest::text(int row, int from, int to) const {
  std::string s;
  // With to = from - 1, as for an empty text, the loop never runs and the result is "".
  for (int col = from; col <= to; col++) s.push_back((char)ch(col, row));
  return s;
}

}  // namespace kit_test
