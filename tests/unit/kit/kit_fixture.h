// tests/unit/kit/kit_fixture.h: a machine with a scripted host, and screen helpers, for the kit's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "assets/screen_image.h"
#include "platform/host/host.h"
#include "platform/machine.h"
#include "platform/trace.h"

namespace kit_test {

// Status with which the host ends a run that asks for a key the script does not have.
constexpr int kOutOfKeys = 222;

struct ScriptKey {
  uint64_t at_us = 0;      // machine time at which the key is pressed
  pc::PcKey key;           // a keystroke or the break, with no codes on port 0x60
};

// One hand-over of time to the host: a wait of the program, or port time settled in a batch.
struct Advance {
  uint64_t from_us = 0;      // the machine clock when the host was called
  uint64_t deadline_us = 0;
};

// Jumps the clock to every deadline at once; delivers scripted keys when they fall due or when
// the program waits for one; ends the run when the script is used up and a key is wanted.
class ScriptHost : public pc::Host {
 public:
  void press(uint8_t ascii, uint8_t scan = 0, uint64_t at_us = 0);
  void press_text(const std::string& text, uint64_t at_us = 0);
  void press_break(uint64_t at_us = 0);

  void advance_to(pc::Machine& machine, uint64_t deadline_us) override;
  void wait_for_key(pc::Machine& machine) override;
  void program_ended(pc::Machine& machine, int status) override;

  bool keep_snapshots = false;  // copy the adapter's state at every advance, as `advances` goes
  std::vector<Advance> advances;
  std::vector<pc::VideoState> snapshots;
  std::vector<pc::VideoState> key_wait_snapshots;  // state whenever the program waits for a key
  int ended_status = -1;

 private:
  void deliver(pc::Machine& machine, const ScriptKey& key);
  std::deque<ScriptKey> script_;
};

// Keeps the names of the machine's trace events.
class RecordingTrace : public pc::Trace {
 public:
  void event(uint64_t t_us, std::string_view name, std::string_view fields) override;
  int count(std::string_view name) const;
  std::vector<std::string> names;
};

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

  ScriptHost host;
  RecordingTrace trace;
  std::unique_ptr<pc::Machine> machine;
};

// Cells of a video state (1-based column, row).
uint8_t cell_char(const pc::VideoState& v, int col, int row);
uint8_t cell_attr(const pc::VideoState& v, int col, int row);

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
