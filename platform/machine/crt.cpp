// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/crt.cpp: the refresh schedule and the CRT status register at port 0x3DA.
//
// Refresh n (n >= 1) begins its vertical retrace at epoch + n periods, the epoch being the last
// mode set, and the retrace lasts kRetrace_us. Bit 3 (and bit 0, display disabled; horizontal
// blanking is not modelled) is set during the retrace.
//
// The spin rule: a program polls the register to wait for an edge, and at 1 us a read that would
// be some 14,000 reads a frame. So a read that would return the same bit 3 as the previous read
// of 0x3DA, with no time passed between them but that read's own microsecond, moves the clock on
// to the next edge of the bit and returns the new value. `while (!(inp(0x3DA) & 8));
// while (inp(0x3DA) & 8);` thus costs a handful of reads and returns 1 us after the retrace end,
// exactly as the full spin would, give or take a microsecond.
#include "platform/machine/machine_state.h"

namespace pc {

namespace {

constexpr uint64_t kRetrace_us = 64;  // two scan lines at the VGA's 31.47 kHz line rate

uint64_t retrace_start(const CrtState& crt, uint64_t n) {
  return crt.epoch_us + n * 1'000'000'000ULL / crt.refresh_mHz;
}

// The index of the last refresh whose retrace starts at or before t (0: none since the epoch).
uint64_t last_refresh_at(const CrtState& crt, uint64_t t) {
  if (t <= crt.epoch_us) return 0;
  uint64_t n = (t - crt.epoch_us) * crt.refresh_mHz / 1'000'000'000ULL;
  while (n > 0 && retrace_start(crt, n) > t) --n;
  while (retrace_start(crt, n + 1) <= t) ++n;
  return n;
}

bool in_retrace(const CrtState& crt, uint64_t t) {
  const uint64_t n = last_refresh_at(crt, t);
  return n > 0 && t < retrace_start(crt, n) + kRetrace_us;
}

// The first time after t at which bit 3 changes.
uint64_t next_edge(const CrtState& crt, uint64_t t) {
  const uint64_t n = last_refresh_at(crt, t);
  if (n > 0 && t < retrace_start(crt, n) + kRetrace_us) return retrace_start(crt, n) + kRetrace_us;
  return retrace_start(crt, n + 1);
}

}  // namespace

void start_refresh_schedule(Machine::State& s) {
  s.crt.epoch_us = time_us(s);
  s.crt.refresh_mHz = s.video.mode == 0x26 ? kRefreshMode26_mHz : kRefreshMode3_mHz;
  s.crt.have_last_read = false;
}

uint8_t crt_status_read(Machine::State& s) {
  CrtState& crt = s.crt;
  uint64_t t = time_us(s);
  bool retrace = in_retrace(crt, t);
  if (crt.have_last_read && crt.last_read_end_us == t && retrace == crt.last_retrace) {
    t = next_edge(crt, t);
    advance_to(s, t);
    t = time_us(s);
    retrace = in_retrace(crt, t);
  }
  charge_port_access(s);
  crt.have_last_read = true;
  crt.last_read_end_us = time_us(s);
  crt.last_retrace = retrace;
  return retrace ? 0x09 : 0x00;
}

uint64_t Machine::refresh_period_ns() const {
  return 1'000'000'000'000ULL / state_->crt.refresh_mHz;
}

uint64_t Machine::next_retrace_start_us(uint64_t after_us) const {
  const CrtState& crt = state_->crt;
  return retrace_start(crt, last_refresh_at(crt, after_us) + 1);
}

}  // namespace pc
