// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/frame_pacing.h: when the window shows a frame: at most once a display
// refresh, and again when the adapter's blink counter turns the cursor or blinking cells over.
#pragma once

#include <cstdint>

#include "platform/picture/render.h"

namespace pc::window {

// The adapter's blink counter at elapsed_ns since the window opened, counted in refreshes of
// refresh_period_ns: the cursor turns over every 8 refreshes, blinking characters every 16.
BlinkPhase blink_phase(uint64_t elapsed_ns, uint64_t refresh_period_ns);
// When blink_phase next changes after elapsed_ns.
uint64_t next_blink_change_ns(uint64_t elapsed_ns, uint64_t refresh_period_ns);
// Whether the picture shows anything that blinks (a visible cursor on the screen, a cell with
// the blink bit).
bool picture_blinks(const VideoState& video);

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
