// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/frame_pacing.h: when the window shows a frame: at most once a display
// refresh (the blink counter's turns come from the hosts' core, platform/host/core/blink.h).
#pragma once

#include <cstdint>

namespace pc::window {

// Presents at most once a display refresh: a frame that comes sooner waits for its slot.
class PresentPacer {
 public:
  explicit PresentPacer(int display_hz)
      : period_us_(1'000'000 / static_cast<uint64_t>(display_hz > 0 ? display_hz : 60)) {}
  // The time from which a present may happen.
  uint64_t next_slot_us() const { return last_us_ + period_us_ - period_us_ / 8; }
  void presented(uint64_t now_us) { last_us_ = now_us; }

 private:
  uint64_t period_us_;
  uint64_t last_us_ = 0;
};

}  // namespace pc::window
