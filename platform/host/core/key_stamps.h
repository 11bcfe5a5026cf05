// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/key_stamps.h: key changes stamped on the monotonic clock as a host's input
// reports them (a window system's event, a page's message), and their place on the machine clock.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "platform/host/core/key_events.h"
#include "platform/host/core/layout_keyboard.h"
#include "platform/host/core/realtime_clock.h"

namespace pc {

struct TimedKey {
  uint64_t monotonic_us = 0;  // when the host's input saw it
  KeyChange change;
};

// Machine time minus monotonic time, read once for a delivery, so that every stamp of it lands
// on the machine clock by the same offset.
class StampMapping {
 public:
  explicit StampMapping(const RealtimeClock& clock);

  // The machine time of a stamp; never before the machine's start.
  uint64_t machine_us(uint64_t monotonic_us) const;
  // The latest stamp that falls due by machine time t_us; nothing when every stamp falls later.
  std::optional<uint64_t> latest_stamp_due_by(uint64_t t_us) const;
  // The key as an event of the machine's keyboard, at its machine time but no later than upto_us.
  KeyEvent event(const TimedKey& key, uint64_t upto_us) const;

 private:
  int64_t offset_us_ = 0;
};

// Moves the stamped keys that fall due by machine time upto_us, from the front of stamped (which
// is in time order), to the end of events at their machine times.
void take_due_keys(std::deque<TimedKey>& stamped, const StampMapping& mapping, uint64_t upto_us,
                   KeyEvents& events);

}  // namespace pc
