// tests/unit/platform/test_machine.h: a machine on a scripted host, for the virtual PC's tests.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/host.h"
#include "platform/machine.h"
#include "platform/mixer.h"
#include "platform/pc.h"
#include "platform/trace.h"

namespace pc_test {

// Jumps the clock to every deadline at once; keys go in at their times, and a program that
// waits for a key when none is left is ended with kNoMoreKeys.
class ScriptHost : public pc::Host {
 public:
  static constexpr int kNoMoreKeys = 125;

  // A keystroke into the BIOS queue, with no codes on port 0x60.
  void add_key(uint64_t at_us, uint8_t ascii, uint8_t scan) {
    keys_.push_back({at_us, {pc::Key::None, 0, pc::Typed::Keystroke, {ascii, scan}}});
  }
  void add_break(uint64_t at_us) { keys_.push_back({at_us, {pc::Key::None, 0, pc::Typed::Break, {}}}); }
  int ended_status() const { return ended_status_; }
  // Clocks the machine's sound into samples (44100 Hz) at every step of the clock.
  void capture_audio(pc::Machine& machine, std::vector<int16_t>* samples) {
    machine.mixer().set_capture(samples);
    audio_ = samples != nullptr;
  }

  void advance_to(pc::Machine& machine, uint64_t deadline_us) override {
    while (!keys_.empty() && keys_.front().at_us <= deadline_us) deliver(machine);
    machine.set_clock_us(deadline_us);
    clock_audio(machine);
  }
  void wait_for_key(pc::Machine& machine) override {
    if (keys_.empty()) machine.end_run(kNoMoreKeys);
    deliver(machine);
    clock_audio(machine);
  }
  void program_ended(pc::Machine& machine, int status) override {
    ended_status_ = status;
    clock_audio(machine);
  }

 private:
  struct Key {
    uint64_t at_us;
    pc::PcKey key;
  };
  void deliver(pc::Machine& machine) {
    const Key key = keys_.front();
    keys_.pop_front();
    machine.set_clock_us(key.at_us);
    machine.press_key(key.key);
  }
  void clock_audio(pc::Machine& machine) {
    if (audio_) machine.mixer().render_until(machine.now_us());
  }
  std::deque<Key> keys_;
  int ended_status_ = -1;
  bool audio_ = false;
};

struct TraceEvent {
  uint64_t t_us;
  std::string name;
  std::string fields;
  bool operator==(const TraceEvent&) const = default;
};

class TraceLog : public pc::Trace {
 public:
  void event(uint64_t t_us, std::string_view name, std::string_view fields) override {
    events.push_back({t_us, std::string(name), std::string(fields)});
  }
  std::vector<TraceEvent> named(std::string_view name) const {
    std::vector<TraceEvent> out;
    for (const TraceEvent& e : events)
      if (e.name == name) out.push_back(e);
    return out;
  }
  std::vector<TraceEvent> events;
};

inline std::function<void()>& program_body() {
  static std::function<void()> body;
  return body;
}

inline int run_body() {
  program_body()();
  return 0;
}

// A fresh machine per test; run() executes a body as the program, on the machine.
class MachineFixture {
 public:
  MachineFixture() { machine.set_trace(&trace); }
  int run(std::function<void()> body) {
    program_body() = std::move(body);
    return machine.run(&run_body);
  }
  const pc::VideoState& video() const { return machine.video(); }
  // Character and attribute of the cell at (col, row), 1-based.
  std::pair<uint8_t, uint8_t> cell(int col, int row) const {
    const size_t i = (static_cast<size_t>(row - 1) * pc::kColumns + static_cast<size_t>(col - 1)) * 2;
    return {video().cells[i], video().cells[i + 1]};
  }
  std::string row_text(int row, int from_col, int count) const {
    std::string out;
    for (int c = from_col; c < from_col + count; ++c) out += static_cast<char>(cell(c, row).first);
    return out;
  }

  ScriptHost host;
  pc::Machine machine{host};
  TraceLog trace;
};

}  // namespace pc_test
