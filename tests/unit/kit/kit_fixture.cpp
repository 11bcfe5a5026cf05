// tests/unit/kit/kit_fixture.cpp: the scripted host and the program runner of the kit's tests.
#include "kit_fixture.h"

#include <algorithm>

#include "kit/palette.h"
#include "kit/typing.h"
#include "platform/pc.h"

namespace kit_test {

void ScriptHost::press(uint8_t ascii, uint8_t scan, uint64_t at_us) {
  script_.push_back(ScriptKey{at_us, {pc::Key::None, 0, pc::Typed::Keystroke, {ascii, scan}}});
}

void ScriptHost::press_text(const std::string& text, uint64_t at_us) {
  for (char c : text) press((uint8_t)c, 0, at_us);
}

void ScriptHost::press_break(uint64_t at_us) {
  script_.push_back(ScriptKey{at_us, {pc::Key::None, 0, pc::Typed::Break, {}}});
}

void ScriptHost::deliver(pc::Machine& machine, const ScriptKey& key) {
  if (key.at_us > machine.now_us()) machine.set_clock_us(key.at_us);
  machine.press_key(key.key);
}

void ScriptHost::advance_to(pc::Machine& machine, uint64_t deadline_us) {
  advances.push_back(Advance{machine.now_us(), deadline_us});
  if (keep_snapshots) snapshots.push_back(machine.video());
  while (!script_.empty() && script_.front().at_us <= deadline_us) {
    deliver(machine, script_.front());
    script_.pop_front();
  }
  if (deadline_us > machine.now_us()) machine.set_clock_us(deadline_us);
}

void ScriptHost::wait_for_key(pc::Machine& machine) {
  if (keep_snapshots) key_wait_snapshots.push_back(machine.video());
  if (script_.empty()) machine.end_run(kOutOfKeys);
  deliver(machine, script_.front());
  script_.pop_front();
}

void ScriptHost::program_ended(pc::Machine&, int status) {
  ended_status = status;
}

void RecordingTrace::event(uint64_t, std::string_view name, std::string_view) {
  names.emplace_back(name);
}

int RecordingTrace::count(std::string_view name) const {
  return (int)std::count(names.begin(), names.end(), name);
}

void reset_kit_state() {
  random_seed = 1;
  marquee_pos = -80;
  std::fill(std::begin(black_palette), std::end(black_palette), Rgb{});
  std::fill(std::begin(white_palette), std::end(white_palette), Rgb{});
  std::fill(std::begin(saved_palette), std::end(saved_palette), Rgb{});
}

namespace {
const std::function<void()>* running_body = nullptr;

int run_body() {
  reset_kit_state();
  (*running_body)();
  return 0;
}
}  // namespace

int KitTest::run(const std::function<void()>& body) {
  running_body = &body;
  machine = std::make_unique<pc::Machine>(host);
  machine->set_trace(&trace);
  int status = machine->run(&run_body);
  running_body = nullptr;
  return status;
}

uint8_t cell_char(const pc::VideoState& v, int col, int row) {
  return v.cells[((row - 1) * pc::kColumns + (col - 1)) * 2];
}

uint8_t cell_attr(const pc::VideoState& v, int col, int row) {
  return v.cells[((row - 1) * pc::kColumns + (col - 1)) * 2 + 1];
}

uint8_t KitTest::ch(int col, int row) const { return cell_char(video(), col, row); }
uint8_t KitTest::attr(int col, int row) const { return cell_attr(video(), col, row); }

std::string KitTest::text(int row, int from, int to) const {
  std::string s;
  for (int col = from; col <= to; col++) s.push_back((char)ch(col, row));
  return s;
}

}  // namespace kit_test
