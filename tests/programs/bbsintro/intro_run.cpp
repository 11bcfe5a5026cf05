// intro_run.cpp: runs bbsintro on a fresh headless machine and keeps what a test looks at.
#include "tests/programs/bbsintro/intro_run.h"

#include "bbsintro/bbsintro.h"
#include "platform/trace.h"

namespace bbsintro_test {

namespace {

// The headless host, with keys pressed on port 0x60 only at given times besides its key script.
class PortScriptHost : public pc::HeadlessHost {
 public:
  explicit PortScriptHost(std::vector<PortWrite> writes) : writes_(std::move(writes)) {}
  void advance_to(pc::Machine& machine, uint64_t deadline_us) override {
    while (next_ < writes_.size() && writes_[next_].t_us <= deadline_us) {
      HeadlessHost::advance_to(machine, writes_[next_].t_us);
      const pc::PcKey key = pc::port_key(writes_[next_].key);
      machine.press_key(key);
      if (writes_[next_].tapped) machine.release_key(key);
      ++next_;
    }
    HeadlessHost::advance_to(machine, deadline_us);
  }

 private:
  std::vector<PortWrite> writes_;
  size_t next_ = 0;
};

}  // namespace

uint64_t retrace_us(uint64_t mode_set_us, uint64_t n, uint64_t refresh_mHz) {
  return mode_set_us + n * 1'000'000'000ULL / refresh_mHz;
}

uint64_t frame_shown_us(uint64_t k) { return retrace_us(0, k + 1, pc::kRefreshMode26_mHz) - 1000; }

uint64_t frame_at_us(uint64_t t_us) {
  uint64_t n = t_us * pc::kRefreshMode26_mHz / 1'000'000'000ULL;
  while (retrace_us(0, n + 1, pc::kRefreshMode26_mHz) <= t_us) ++n;
  while (n > 0 && retrace_us(0, n, pc::kRefreshMode26_mHz) > t_us) --n;
  return n;
}

uint64_t RunResult::mode_set_us(int mode, int n) const {
  const std::string field = "\"mode\":" + std::to_string(mode);
  for (const Event& e : events) {
    if (e.name == "mode" && e.fields == field && n-- == 0) return e.t_us;
  }
  return UINT64_MAX;
}

std::vector<const Event*> RunResult::named(const std::string& name) const {
  return program_test::named(events, name);
}

RunResult run_intro(const RunOptions& options) {
  RunResult result;
  PortScriptHost host(options.port_writes);
  program_test::add_key_script(host, options.keys);
  for (uint64_t t : options.shots_us) host.add_shot(t);
  host.set_time_limit_us(options.limit_us);
  host.set_message_sink([&](const std::string& line) { result.messages.push_back(line); });

  pc::Machine machine(host);
  program_test::RecordingTrace trace(result.events);
  machine.set_trace(&trace);
  if (options.stdout_fd >= 0) machine.set_stdout(pc::StdoutTarget::Redirected, options.stdout_fd);
  result.status = machine.run(bbsintro::program_main);
  result.end = host.end();
  result.shots = host.captures();
  result.end_video = host.end_capture().video;
  result.end_us = host.end_time_us();
  result.keystroke_left_queued = machine.key_waiting();
  return result;
}

}  // namespace bbsintro_test
