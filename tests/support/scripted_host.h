// SPDX-License-Identifier: GPL-2.0-or-later
// scripted_host.h: the scripted host of the test suites, and a function run as the program.
//
// One host for the unit, kit and program suites: the headless host itself (the clock jumps to
// every deadline, keys go down at their virtual times, a wait for a key with none left ends the
// run with kStatusKeysExhausted), with what a test watches besides.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc_keys.h"

namespace test_support {

// One hand-over of time to the host: a wait of the program, or port time settled in a batch.
struct Advance {
  uint64_t from_us = 0;  // the machine clock when the host was called
  uint64_t deadline_us = 0;
};

class ScriptedHost : public pc::HeadlessHost {
 public:
  // The messages about an early end are kept in messages(), not printed.
  ScriptedHost();

  // Keys at virtual times in whole milliseconds, as key scripts count them.
  void press(const pc::PcKey& key, uint64_t at_ms = 0);
  // A keystroke straight into the BIOS queue, with no codes on port 0x60.
  void type(uint8_t ascii, uint8_t scan, uint64_t at_ms = 0);
  void press_break(uint64_t at_ms = 0);
  // The keys of a key script (headless-run's syntax); a fault in it fails the test.
  void add_script(const std::string& script);
  // A key on port 0x60 only, at a machine time in microseconds, in time order: released at the
  // same instant when tapped (a tap no frame can see), else held to the end of the run.
  void press_on_port(pc::Key key, uint64_t at_us, bool tapped);
  // The mixer's output into samples (44100 Hz mono), clocked to every step of the run.
  void capture_audio(pc::Machine& machine, std::vector<int16_t>* samples);

  bool keep_snapshots = false;  // the adapter's state at every advance, as `advances` goes
  std::vector<Advance> advances;
  std::vector<pc::VideoState> snapshots;
  std::vector<pc::VideoState> key_wait_snapshots;  // whenever the program waits for a key
  int ended_status = -1;                           // as program_ended was told
  const std::vector<std::string>& messages() const { return *messages_; }

  void advance_to(pc::Machine& machine, uint64_t deadline_us) override;
  void wait_for_key(pc::Machine& machine) override;
  void program_ended(pc::Machine& machine, int status) override;

 private:
  struct PortPress {
    uint64_t t_us = 0;
    pc::Key key = pc::Key::None;
    bool tapped = false;
  };
  std::vector<PortPress> port_presses_;
  size_t next_port_press_ = 0;
  // Shared, so that a host assigned from a fresh one keeps a sink that lives.
  std::shared_ptr<std::vector<std::string>> messages_;
};

// Runs body as the program on machine; returns the exit status (0 when body returns).
int run_as_program(pc::Machine& machine, const std::function<void()>& body);

}  // namespace test_support
