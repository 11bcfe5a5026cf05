// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/scroll_detect.cpp: prefix sums over row scores, every region per shift.
#include "platform/host/terminal/scroll_detect.h"

#include <algorithm>
#include <vector>

namespace pc::terminal {

ScrollPlan find_scroll(std::span<const uint64_t> shown, std::span<const uint64_t> wanted,
                       int max_shift, int min_gain) {
  ScrollPlan best;
  const int rows = static_cast<int>(std::min(shown.size(), wanted.size()));
  if (rows < 2) return best;
  // broken[r]: the row is right already and a scroll over it would spoil it.
  std::vector<int> broken_sum(static_cast<size_t>(rows) + 1, 0);
  for (int r = 0; r < rows; ++r)
    broken_sum[r + 1] = broken_sum[r] + (shown[r] == wanted[r] ? 1 : 0);
  std::vector<int> moved_sum(static_cast<size_t>(rows) + 1, 0);
  max_shift = std::min(max_shift, rows - 1);
  for (int d = -max_shift; d <= max_shift; ++d) {
    if (d == 0) continue;
    const int n = d > 0 ? d : -d;
    // Most shifts bring nothing into place: skip them before the region search.
    int candidates = 0;
    for (int r = std::max(0, -d); r < rows && r + d < rows; ++r) {
      candidates += shown[r + d] == wanted[r] && shown[r] != wanted[r];
    }
    if (candidates < min_gain) continue;
    // moved[r]: destination row r gets shown[r + d] by the scroll; +1 when that is what is
    // wanted and was not there, -1 when it spoils a right row, 0 otherwise.
    for (int r = 0; r < rows; ++r) {
      const int source = r + d;
      int score = 0;
      if (source >= 0 && source < rows) {
        const bool right_after = shown[source] == wanted[r];
        const bool right_before = shown[r] == wanted[r];
        score = right_after && !right_before ? 1 : (!right_after && right_before ? -1 : 0);
      }
      moved_sum[r + 1] = moved_sum[r] + score;
    }
    for (int top = 0; top < rows; ++top) {
      for (int bottom = top + n; bottom < rows; ++bottom) {
        // Up: rows top..bottom-n are filled from below, bottom-n+1..bottom come in blank.
        // Down: rows top+n..bottom from above, top..top+n-1 blank.
        const int dest_first = d > 0 ? top : top + n;
        const int dest_last = d > 0 ? bottom - n : bottom;
        const int blank_first = d > 0 ? bottom - n + 1 : top;
        const int blank_last = d > 0 ? bottom : top + n - 1;
        const int gain = moved_sum[dest_last + 1] - moved_sum[dest_first] -
                         (broken_sum[blank_last + 1] - broken_sum[blank_first]);
        if (gain > best.gain) best = {top, bottom, d, gain};
      }
    }
  }
  if (best.gain < min_gain) return {};
  return best;
}

}  // namespace pc::terminal
