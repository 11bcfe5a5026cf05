// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/realtime_loop.h: the loop of the real-time hosts: sleep to the next
// deadline, deliver the input that fell due, present the refreshes that are due.
//
// A host (terminal, window, null, web) supplies only its own side, RealtimeIo: how it delivers
// input, presents a picture and waits. The loop owns the clock and the order of the steps.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/host/core/realtime_clock.h"

namespace pc {

class Machine;

class RealtimeIo {
 public:
  virtual ~RealtimeIo() = default;

  // Once, at the first call of the run, before the clock starts.
  virtual void start(Machine& machine) = 0;
  // Delivers the input that happened up to machine time upto_us, each event at its own time;
  // now_us is the machine time of the real clock (for timeouts). Returns whether a keystroke
  // reached the BIOS queue. May end the run (a closed window).
  virtual bool deliver(Machine& machine, uint64_t upto_us, uint64_t now_us) = 0;
  // Presents the refreshes of the machine's schedule that are due by now_us.
  virtual void present(Machine& machine, uint64_t now_us) = 0;
  // The machine time at which the host has something due of its own (an input event, a
  // timeout, a refresh to show); UINT64_MAX for nothing.
  virtual uint64_t next_due_us(const Machine& machine) const = 0;
  // The host's sleep: returns after timeout_us, or sooner when input or another wake-up of the
  // host's comes; without a timeout, only then. A poll, a condition variable or an
  // asynchronous wait of the browser.
  virtual void wait(Machine& machine, std::optional<uint64_t> timeout_us) = 0;
  // How far the program may run ahead of real time through a wait with nothing due in it, to
  // save the wake-up (nothing of it can be seen or heard). 0: never.
  virtual uint64_t run_ahead_us() const { return 0; }
};

class RealtimeLoop {
 public:
  // wall_us: the monotonic clock in microseconds (tests give one of their own).
  explicit RealtimeLoop(RealtimeIo& io, uint64_t (*wall_us)() = &RealtimeClock::monotonic_us)
      : io_(io), clock_(wall_us) {}

  // Host::advance_to: brings the machine clock to deadline_us in real time.
  void advance_to(Machine& machine, uint64_t deadline_us);
  // Host::wait_for_key: waits in real time until a keystroke is queued.
  void wait_for_key(Machine& machine);

  // Starts the clock and the host's side, once (every call above does it first).
  void start(Machine& machine);
  const RealtimeClock& clock() const { return clock_; }

 private:
  void wait_until(Machine& machine, uint64_t until_us);

  RealtimeIo& io_;
  RealtimeClock clock_;
};

}  // namespace pc
