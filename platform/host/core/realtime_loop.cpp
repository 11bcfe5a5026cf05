// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/realtime_loop.cpp: the steps of the real-time loop, in their order.
#include "platform/host/core/realtime_loop.h"

#include <algorithm>

#include "platform/machine/machine.h"

namespace pc {

// Paces the machine against real time, letting the host's side deliver input, present refreshes
// and sleep in turn. Both public waits start the clock first, then repeat deliver, present and
// sleep, reading the clock afresh each time round because a sleep may end early.
void RealtimeLoop::start(Machine& machine) {
  if (clock_.started()) return;
  io_.start(machine);  // first: opening a sound device may take a while
  clock_.start(machine.now_us());
}

void RealtimeLoop::wait_until(Machine& machine, uint64_t until_us) {
  if (until_us == UINT64_MAX) {
    io_.wait(machine, std::nullopt);
    return;
  }
  const uint64_t now = clock_.machine_now();
  io_.wait(machine, until_us > now ? until_us - now : 0);
}

void RealtimeLoop::advance_to(Machine& machine, uint64_t deadline_us) {
  start(machine);
  // Must precede the clock readings below, since it shifts them: 300,000 us behind exceeds the
  // 250,000 allowed, so machine_now falls back to the deadline.
  clock_.limit_lag(deadline_us);
  const uint64_t ahead = io_.run_ahead_us();
  const uint64_t start_now = clock_.machine_now();
  // A short wait with nothing due by its end skips the sleep, leaving the machine ahead of real
  // time.
  if (deadline_us > start_now && deadline_us - start_now <= ahead &&
      io_.next_due_us(machine) > deadline_us) {
    machine.set_clock_us(deadline_us);
    return;
  }
  for (;;) {
    const uint64_t now = clock_.machine_now();
    io_.deliver(machine, std::min(now, deadline_us), now);
    io_.present(machine, now);
    if (now >= deadline_us) break;
    wait_until(machine, std::min(deadline_us, io_.next_due_us(machine)));
  }
  if (machine.now_us() < deadline_us) machine.set_clock_us(deadline_us);
}

void RealtimeLoop::wait_for_key(Machine& machine) {
  start(machine);
  for (;;) {
    // After such a skipped sleep the machine's own clock may be the later one; input is never
    // delivered up to a time before it.
    const uint64_t now = std::max(clock_.machine_now(), machine.now_us());
    const bool key = io_.deliver(machine, now, now);
    io_.present(machine, now);
    if (key || machine.key_waiting()) return;
    wait_until(machine, io_.next_due_us(machine));
  }
}

}  // namespace pc
