// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/key_stamps.cpp: stamps of the monotonic clock placed on the machine clock.
#include "platform/host/core/key_stamps.h"

#include <algorithm>

namespace pc {

// Places monotonic stamps on the machine clock by one offset sampled at construction, and turns
// queued keys into keyboard events. With the machine at 5,000 and the wall clock at 8,000 the
// offset is -3,000, so stamp 9,000 becomes 6,000.
StampMapping::StampMapping(const RealtimeClock& clock)
    : offset_us_(static_cast<int64_t>(clock.machine_now()) -
                 static_cast<int64_t>(clock.wall_now())) {}

uint64_t StampMapping::machine_us(uint64_t monotonic_us) const {
  return static_cast<uint64_t>(
      std::max<int64_t>(0, static_cast<int64_t>(monotonic_us) + offset_us_));
}

std::optional<uint64_t> StampMapping::latest_stamp_due_by(uint64_t t_us) const {
  const int64_t stamp = static_cast<int64_t>(t_us) - offset_us_;
  // With offset 500 and t_us 300 the stamp would be -200: even stamp 0 falls later, at 500.
  if (stamp < 0) return std::nullopt;
  return static_cast<uint64_t>(stamp);
}

KeyEvent StampMapping::event(const TimedKey& key, uint64_t upto_us) const {
  return {std::min(machine_us(key.monotonic_us), upto_us), key.change.key, key.change.release};
}

void take_due_keys(std::deque<TimedKey>& stamped, const StampMapping& mapping, uint64_t upto_us,
                   KeyEvents& events) {
  // Stops at the first key not yet due, so a late key at the front holds back those behind it.
  while (!stamped.empty() && mapping.machine_us(stamped.front().monotonic_us) <= upto_us) {
    events.append(mapping.event(stamped.front(), upto_us));
    stamped.pop_front();
  }
}

}  // namespace pc
