// SPDX-License-Identifier: GPL-2.0-or-later
// screen_cells.h: the cells of a captured 80-column screen.
#pragma once

#include <cstdint>
#include <string>

#include "platform/machine/machine.h"

namespace test_support {

// One cell of a captured screen (1-based column and row).
uint8_t char_at(const pc::VideoState& v, int col, int row);
uint8_t attr_at(const pc::VideoState& v, int col, int row);
// Characters of a row from first to last column, as bytes.
std::string row_text(const pc::VideoState& v, int row, int first = 1, int last = 80);

}  // namespace test_support
