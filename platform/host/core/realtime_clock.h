// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/realtime_clock.h: the machine clock laid over the monotonic clock.
#pragma once

#include <time.h>

#include <cstdint>

namespace pc {

class RealtimeClock {
 public:
  // A program that falls this far behind real time (stopped, starved) loses the time instead of
  // racing through its waits to catch up.
  static constexpr uint64_t kMaxLag_us = 250'000;

  static uint64_t monotonic_us() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1'000'000 + static_cast<uint64_t>(ts.tv_nsec) / 1000;
  }

  // Tests give a clock of their own.
  explicit RealtimeClock(uint64_t (*wall_us)() = &RealtimeClock::monotonic_us)
      : wall_us_(wall_us) {}

  // Ties machine time machine_us to now.
  void start(uint64_t machine_us) {
    origin_wall_us_ = wall_us_();
    origin_machine_us_ = machine_us;
    started_ = true;
  }
  bool started() const { return started_; }

  // The wall clock it is laid over: the monotonic clock but in tests.
  uint64_t wall_now() const { return wall_us_(); }
  // The machine time that corresponds to now.
  uint64_t machine_now() const { return origin_machine_us_ + (wall_us_() - origin_wall_us_); }

  // Called with the deadline the program waits for: drops time the program will not get back.
  void limit_lag(uint64_t deadline_us) {
    const uint64_t now = machine_now();
    if (now > deadline_us + kMaxLag_us) origin_wall_us_ += now - deadline_us;
  }

 private:
  uint64_t (*wall_us_)();
  uint64_t origin_wall_us_ = 0;
  uint64_t origin_machine_us_ = 0;
  bool started_ = false;
};

}  // namespace pc
