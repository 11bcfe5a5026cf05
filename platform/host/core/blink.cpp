// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/blink.cpp: the blink counter and what it turns over.
#include "platform/host/core/blink.h"

#include <algorithm>

namespace pc {
namespace {
// Derives the blink state from elapsed time alone, with no stored counter: time becomes a whole
// number of refreshes, and that number's half-periods decide what is on.
constexpr uint64_t kCursorFrames = 8;
constexpr uint64_t kCharacterFrames = 16;
}  // namespace

BlinkPhase blink_phase(uint64_t elapsed_ns, uint64_t refresh_period_ns) {
  // A period of 0 gives the default phase, and no next change below.
  if (refresh_period_ns == 0) return {};
  const uint64_t frame = elapsed_ns / refresh_period_ns;
  return BlinkPhase{.characters_on = (frame / kCharacterFrames) % 2 == 0,
                    .cursor_on = (frame / kCursorFrames) % 2 == 0};
}

uint64_t next_blink_change_ns(uint64_t elapsed_ns, uint64_t refresh_period_ns) {
  if (refresh_period_ns == 0) return UINT64_MAX;
  const uint64_t frame = elapsed_ns / refresh_period_ns;
  // Character turns fall on cursor turns too, as 16 is a multiple of 8. With a period of 10, 75
  // gives 80, and 80 itself gives 160.
  return (frame / kCursorFrames + 1) * kCursorFrames * refresh_period_ns;
}

bool picture_blinks(const VideoState& video) {
  const int height = video.glyph_height;
  if (video.cursor_visible && (video.cursor_start & 0x20) == 0 && video.cursor_row >= 1 &&
      video.cursor_row <= video.rows && video.cursor_col >= 1 && video.cursor_col <= kColumns &&
      (video.cursor_start & 0x1F) <= std::min(video.cursor_end & 0x1F, height - 1)) {
    return true;
  }
  const size_t cells = static_cast<size_t>(video.rows) * kColumns;
  for (size_t i = 0; i < cells; ++i) {
    // The attribute is the second byte of each cell; its top bit is blink.
    if (video.cells[i * 2 + 1] & 0x80) return true;
  }
  return false;
}

}  // namespace pc
