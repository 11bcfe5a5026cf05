// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/timing.cpp: the millisecond and microsecond waits, each ending at an absolute
// deadline.
#include <algorithm>

#include "platform/machine/machine_state.h"

namespace pc {
namespace {

// The deadline follows on from the last one, or from now when the program has spent time since
// (port traffic, a wait for a key): that time is not handed back to it.
void wait_us(Machine::State& s, uint64_t us) {
  const uint64_t deadline = std::max(s.clock.last_deadline_us, time_us(s)) + us;
  advance_to(s, deadline);
  s.clock.last_deadline_us = deadline;
}

}  // namespace
}  // namespace pc

void delay_ms(unsigned ms) { pc::wait_us(pc::current_state(), uint64_t{ms} * 1000); }

void bios_wait_us(uint32_t us) { pc::wait_us(pc::current_state(), us); }

// Function 0x86 blocks until its time is up, so no event wait is ever left pending to cancel.
void bios_cancel_event_wait() {}
