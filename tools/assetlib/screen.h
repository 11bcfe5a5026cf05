// SPDX-License-Identifier: GPL-2.0-or-later
// screen.h: a picture as text cells, 80 columns and any number of rows, 160 bytes a row.
#pragma once

#include <cstdint>

#include "tools/assetlib/file_io.h"

namespace assets {

constexpr int kColumns = 80;
constexpr int kRowBytes = 160;
// What a cell that a picture never writes holds: a blank, light grey on black.
constexpr uint8_t kUnwrittenChar = 0x20;
constexpr uint8_t kUnwrittenAttr = 0x07;

struct Screen {
  int rows = 0;
  Bytes cells;       // rows * 160 bytes: character, attribute, top row first
  bool ice = false;  // attribute bit 7 means a bright background rather than blinking

  Screen() = default;
  explicit Screen(int row_count) : rows(row_count), cells(size_t(row_count) * kRowBytes, 0) {
    for (size_t i = 0; i < cells.size(); i += 2) {
      cells[i] = kUnwrittenChar;
      cells[i + 1] = kUnwrittenAttr;
    }
  }
  // row and column 0-based
  uint8_t& ch(int row, int column) { return cells[size_t(row * kRowBytes + column * 2)]; }
  uint8_t& attr(int row, int column) { return cells[size_t(row * kRowBytes + column * 2 + 1)]; }
  uint8_t ch(int row, int column) const { return cells[size_t(row * kRowBytes + column * 2)]; }
  uint8_t attr(int row, int column) const {
    return cells[size_t(row * kRowBytes + column * 2 + 1)];
  }
};

}  // namespace assets
