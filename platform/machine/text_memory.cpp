// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/text_memory.cpp: the colour text memory at 0xB800 and the rectangle copy into
// it.
#include <algorithm>
#include <cstring>

#include "platform/machine/machine_state.h"

namespace pc {

void touch_video(Machine::State& s) { ++s.generation; }

const VideoState& Machine::video() const { return state_->video; }

// Programs write the text memory directly, so a change of cells is found by comparing them with
// the cells of the last generation handed out.
uint64_t Machine::video_generation() const {
  State& s = *state_;
  if (s.video.cells != s.shown_cells) {
    s.shown_cells = s.video.cells;
    ++s.generation;
  }
  return s.generation;
}

}  // namespace pc

uint8_t* text_memory() { return pc::current_state().video.cells.data(); }

int text_rows() { return pc::current_state().video.rows; }

void put_cells(int left, int top, int right, int bottom, const uint8_t* source) {
  pc::Machine::State& s = pc::current_state();
  if (source == nullptr || right < left || bottom < top) return;
  const int width = right - left + 1;
  const int first_col = std::max(left, 1);
  const int last_col = std::min(right, pc::kColumns);
  const int first_row = std::max(top, 1);
  const int last_row = std::min(bottom, s.video.rows);
  if (first_col > last_col || first_row > last_row) return;
  const size_t bytes = static_cast<size_t>(last_col - first_col + 1) * 2;
  for (int row = first_row; row <= last_row; ++row) {
    const uint8_t* from = source + (static_cast<size_t>(row - top) * static_cast<size_t>(width) +
                                    static_cast<size_t>(first_col - left)) *
                                       2;
    uint8_t* to =
        s.video.cells.data() +
        (static_cast<size_t>(row - 1) * pc::kColumns + static_cast<size_t>(first_col - 1)) * 2;
    std::memmove(to, from, bytes);
  }
}
