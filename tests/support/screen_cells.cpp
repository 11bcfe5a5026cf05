// SPDX-License-Identifier: GPL-2.0-or-later
// screen_cells.cpp: cells of captured screens.
#include "tests/support/screen_cells.h"

namespace test_support {

// Reads characters and attributes out of a captured screen, whose cells are byte pairs in rows of
// 80: column 3 of row 2 has its character at (80 + 2) * 2 = 164, its attribute at 165.
uint8_t char_at(const pc::VideoState& v, int col, int row) {
  return v.cells[static_cast<size_t>(((row - 1) * 80 + (col - 1)) * 2)];
}

uint8_t attr_at(const pc::VideoState& v, int col, int row) {
  return v.cells[static_cast<size_t>(((row - 1) * 80 + (col - 1)) * 2 + 1)];
}

std::string row_text(const pc::VideoState& v, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(char_at(v, c, row));
  return out;
}

}  // namespace test_support
