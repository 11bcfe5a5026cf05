// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/blink.h: the adapter's blink counter, as every host that shows a picture
// counts it: the cursor turns over every 8 refreshes, blinking characters every 16.
#pragma once

#include <cstdint>

#include "platform/machine/machine.h"
#include "platform/picture/render.h"

namespace pc {

// The phase elapsed_ns after the counter's start, counted in refreshes of refresh_period_ns.
BlinkPhase blink_phase(uint64_t elapsed_ns, uint64_t refresh_period_ns);
// When blink_phase next changes after elapsed_ns.
uint64_t next_blink_change_ns(uint64_t elapsed_ns, uint64_t refresh_period_ns);
// Whether the picture shows anything that blinks: a cursor the adapter draws (shown, with a shape
// of scan lines it has, on the screen) or a cell with the blink bit. Only then does a turn of the
// counter change the picture.
bool picture_blinks(const VideoState& video);

}  // namespace pc
