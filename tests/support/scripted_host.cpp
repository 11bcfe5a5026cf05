// SPDX-License-Identifier: GPL-2.0-or-later
// scripted_host.cpp: the headless host with keys at test times and what tests watch of a run.
#include "tests/support/scripted_host.h"

#include <gtest/gtest.h>

#include "platform/host/headless/key_script.h"
#include "platform/sound/mixer.h"

namespace test_support {

// Drives a run with keys at set times and records what the run does. Keys for the BIOS side go to
// the base host through add_keys, while port presses wait in port_presses_ until advance_to
// reaches them. The overrides record first and then call the base host.
ScriptedHost::ScriptedHost() : messages_(std::make_shared<std::vector<std::string>>()) {
  // The sink holds its own reference to the vector, not to this host, so it stays valid if the
  // host is moved or replaced.
  set_message_sink([messages = messages_](const std::string& line) { messages->push_back(line); });
}

void ScriptedHost::press(const pc::PcKey& key, uint64_t at_ms) {
  add_keys({pc::ScriptKey{at_ms, key}});
}

void ScriptedHost::type(uint8_t ascii, uint8_t scan, uint64_t at_ms) {
  press({pc::Key::None, 0, pc::Typed::Keystroke, {ascii, scan}}, at_ms);
}

void ScriptedHost::press_break(uint64_t at_ms) {
  press({pc::Key::None, 0, pc::Typed::Break, {}}, at_ms);
}

void ScriptedHost::add_script(const std::string& script) {
  std::vector<pc::ScriptKey> keys;
  uint64_t at_ms = 0;
  std::string error;
  // A failed EXPECT does not return, so add_keys below still runs with whatever keys holds.
  EXPECT_TRUE(pc::parse_key_script(script, keys, at_ms, &error)) << error;
  add_keys(keys);
}

void ScriptedHost::press_on_port(pc::Key key, uint64_t at_us, bool tapped) {
  port_presses_.push_back({at_us, key, tapped});
}

void ScriptedHost::capture_audio(pc::Machine& machine, std::vector<int16_t>* samples) {
  machine.mixer().set_capture(samples);
  HeadlessHost::capture_audio(samples);
}

void ScriptedHost::advance_to(pc::Machine& machine, uint64_t deadline_us) {
  advances.push_back({machine.now_us(), deadline_us});
  if (keep_snapshots) snapshots.push_back(machine.video());
  // Stops the clock at each press on the way. With presses at 500 and 900 and a deadline of 800,
  // the host goes to 500, the key goes down, then on to 800; the 900 one waits for a later call.
  for (; next_port_press_ < port_presses_.size() &&
         port_presses_[next_port_press_].t_us <= deadline_us;
       ++next_port_press_) {
    const PortPress& p = port_presses_[next_port_press_];
    HeadlessHost::advance_to(machine, p.t_us);
    const pc::PcKey key = pc::port_key(p.key);
    machine.press_key(key);
    if (p.tapped) machine.release_key(key);
  }
  HeadlessHost::advance_to(machine, deadline_us);
}

void ScriptedHost::wait_for_key(pc::Machine& machine) {
  if (keep_snapshots) key_wait_snapshots.push_back(machine.video());
  HeadlessHost::wait_for_key(machine);
}

void ScriptedHost::program_ended(pc::Machine& machine, int status) {
  ended_status = status;
  HeadlessHost::program_ended(machine, status);
}

namespace {

// machine.run is given a plain function, which cannot capture, so the body reaches run_body
// through this pointer.
const std::function<void()>* running_body = nullptr;

int run_body() {
  (*running_body)();
  return 0;
}

}  // namespace

int run_as_program(pc::Machine& machine, const std::function<void()>& body) {
  // Kept and put back, so that a body may itself call run_as_program.
  const std::function<void()>* outer = running_body;
  running_body = &body;
  const int status = machine.run(&run_body);
  running_body = outer;
  return status;
}

}  // namespace test_support
