// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/clock.cpp: the machine clock and the hand-over of time to the host.
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/machine/machine_state.h"

namespace pc {

namespace {
// Port time piles up to this much before the host is told; it is told at every wait anyway.
constexpr uint64_t kSettleEvery_us = 1000;
}  // namespace

uint64_t time_us(const Machine::State& s) { return s.clock.now_us + s.clock.owed_us; }

void charge_port_access(Machine::State& s) {
  if (++s.clock.owed_us >= kSettleEvery_us) settle_clock(s);
}

void settle_clock(Machine::State& s) {
  if (s.clock.owed_us != 0) advance_to(s, time_us(s));
}

void advance_to(Machine::State& s, uint64_t t_us) {
  t_us = std::max(t_us, time_us(s));
  s.clock.owed_us = 0;
  end_bell_before(s, t_us);
  s.host.advance_to(s.machine, t_us);
  // A host that stops short still may not give the program time back.
  s.clock.now_us = std::max(s.clock.now_us, t_us);
}

void wait_for_key(Machine::State& s) {
  settle_clock(s);
  // The bell ends on its own time even if the key takes hours to come.
  if (s.speaker.bell_sounding) {
    advance_to(s, s.speaker.bell_end_us);
    if (s.machine.key_waiting()) return;
  }
  s.host.wait_for_key(s.machine);
}

uint64_t Machine::now_us() const { return state_->clock.now_us; }

void Machine::set_clock_us(uint64_t t) { state_->clock.now_us = std::max(state_->clock.now_us, t); }

std::string format_ms(uint64_t t_us) {
  std::string text = std::to_string(t_us / 1000);
  uint64_t fraction = t_us % 1000;
  if (fraction != 0) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%03u", static_cast<unsigned>(fraction));
    std::string tail(digits);
    while (tail.back() == '0') tail.pop_back();
    text += "." + tail;
  }
  return text;
}

}  // namespace pc

uint64_t clock_us() { return pc::time_us(pc::current_state()); }
