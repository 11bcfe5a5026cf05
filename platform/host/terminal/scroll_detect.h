// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/scroll_detect.h: finds a block of rows that moved by whole rows, so that
// it can be sent as a scroll inside a scroll region instead of being repainted.
#pragma once

#include <cstdint>
#include <span>

namespace pc::terminal {

struct ScrollPlan {
  int top = 0;      // first row of the scroll region (0-based)
  int bottom = -1;  // last row
  int shift = 0;    // > 0: the content moves up by shift rows; < 0: down; 0: no scroll
  int gain = 0;     // rows saved, as estimated from the row hashes
};

// shown: a hash per row of what the terminal shows; wanted: of the next frame. Scores every
// region and shift up to max_shift by rows that a scroll brings into place minus rows it breaks;
// the best with a gain of at least min_gain rows, else shift 0.
ScrollPlan find_scroll(std::span<const uint64_t> shown, std::span<const uint64_t> wanted,
                       int max_shift, int min_gain = 2);

}  // namespace pc::terminal
