// platform/host/null/null_host.cpp: the null host: sleeps until deadlines, feeds stdin as keys.
#include "platform/host/null/null_host.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/null/stdin_keys.h"
#include "platform/machine.h"
#include "platform/mixer.h"

namespace pc {

namespace {

using Clock = std::chrono::steady_clock;

// Behind its deadlines by more than this (a stopped process, a slow machine), the host lets
// the lost time go instead of rushing through the waits to catch up.
constexpr uint64_t kMaxLag_us = 250'000;

class NullHost final : public Host {
 public:
  explicit NullHost(int input_fd) : input_fd_(input_fd), origin_(Clock::now()) {}

  void advance_to(Machine& machine, uint64_t deadline_us) override {
    start(machine);
    const uint64_t now = real_us();
    if (now > deadline_us + kMaxLag_us) {
      origin_ += std::chrono::microseconds(now - deadline_us);
    }
    // Input is looked at on every advance, even one that is already late.
    for (;;) {
      release_due(machine, deadline_us);
      const uint64_t real = real_us();
      uint64_t until = deadline_us;
      if (release_at_ && *release_at_ < until) until = *release_at_;
      if (wait_input(until - std::min(until, real))) read_input(machine, deadline_us);
      if (real_us() >= deadline_us) break;
    }
    press_break_at_end(machine);
    release_due(machine, deadline_us);
    machine.set_clock_us(deadline_us);
  }

  void wait_for_key(Machine& machine) override {
    start(machine);
    if (break_pressed_) machine.end_run(kBreakStatus);
    while (!machine.key_waiting()) {
      press_break_at_end(machine);
      if (machine.key_waiting()) break;
      const uint64_t real = real_us();
      const std::optional<uint64_t> wait = release_at_
          ? std::optional<uint64_t>(*release_at_ - std::min(*release_at_, real)) : std::nullopt;
      if (wait_input(wait)) {
        read_input(machine, UINT64_MAX);
      } else if (release_at_) {
        machine.set_clock_us(*release_at_);
        release_due(machine, *release_at_);
      }
    }
  }

  void program_ended(Machine&, int) override {}

 private:
  void start(Machine& machine) {
    if (started_) return;
    started_ = true;
    // No sound device: the mixer runs free and nobody asks it for samples.
    machine.mixer().set_free_running(true);
  }

  uint64_t real_us() const {
    const auto elapsed = Clock::now() - origin_;
    return static_cast<uint64_t>(
        std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count()));
  }

  // Waits up to timeout_us (forever without one) for input; true when there is some to read.
  bool wait_input(std::optional<uint64_t> timeout_us) {
    if (input_ended_) {
      if (!timeout_us) return false;
      sleep_us(*timeout_us);
      return false;
    }
    pollfd fd{input_fd_, POLLIN, 0};
    timespec limit{};
    if (timeout_us) {
      limit.tv_sec = static_cast<time_t>(*timeout_us / 1'000'000);
      limit.tv_nsec = static_cast<long>(*timeout_us % 1'000'000) * 1000;
    }
    const int n = ::ppoll(&fd, 1, timeout_us ? &limit : nullptr, nullptr);
    if (n < 0) return false;  // a signal: the caller looks at the time again
    if (n == 0) return false;
    if ((fd.revents & (POLLIN | POLLHUP)) != 0) return true;
    input_ended_ = true;  // POLLNVAL, POLLERR: no input to be had
    return false;
  }

  static void sleep_us(uint64_t us) {
    timespec limit{static_cast<time_t>(us / 1'000'000), static_cast<long>(us % 1'000'000) * 1000};
    ::ppoll(nullptr, 0, &limit, nullptr);
  }

  // Reads what is there and delivers it at the real time of reading, within the wait.
  void read_input(Machine& machine, uint64_t deadline_us) {
    uint8_t bytes[256];
    const ssize_t n = ::read(input_fd_, bytes, sizeof bytes);
    if (n < 0) {
      if (errno != EINTR && errno != EAGAIN) input_ended_ = true;
      return;
    }
    if (n == 0) {
      input_ended_ = true;
      return;
    }
    const uint64_t at = std::min(std::max(real_us(), machine.now_us()), deadline_us);
    machine.set_clock_us(at);
    for (const PcKey& key : decoder_.feed({bytes, static_cast<size_t>(n)})) press(machine, key);
  }

  void press(Machine& machine, const PcKey& key) {
    if (release_at_) release(machine);
    machine.press_key(key);
    held_ = key;
    release_at_ = machine.now_us() + kKeyHold_us;
  }

  void release(Machine& machine) {
    machine.release_key(held_);
    release_at_.reset();
  }

  void release_due(Machine& machine, uint64_t t_us) {
    if (release_at_ && *release_at_ <= t_us) {
      machine.set_clock_us(*release_at_);
      release(machine);
    }
  }

  void press_break_at_end(Machine& machine) {
    if (!input_ended_ || break_pressed_ || machine.key_waiting()) return;
    break_pressed_ = true;
    std::fprintf(stderr, "%s: no keyboard: standard input has ended, so the break key ends the program\n",
                 program_invocation_short_name);
    // Port 0x60 sees Ctrl held down: the Break key's own codes end in a release code, which a
    // program watching the port for a key going down would never see.
    press(machine, PcKey{Key::None, kCtrl, Typed::Break, {}});
  }

  int input_fd_;
  Clock::time_point origin_;
  bool started_ = false;
  bool input_ended_ = false;
  bool break_pressed_ = false;
  StdinKeyDecoder decoder_;
  PcKey held_{};
  std::optional<uint64_t> release_at_;
};

}  // namespace

std::unique_ptr<Host> open_null_host(int input_fd) { return std::make_unique<NullHost>(input_fd); }

}  // namespace pc
