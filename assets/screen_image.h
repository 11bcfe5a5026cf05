// SPDX-License-Identifier: GPL-2.0-or-later
// assets/screen_image.h: the stored picture format: text cells exactly as the adapter holds them.
#pragma once

#include <cstdint>

// A full-screen picture of 80 columns and Rows rows, top row first, 160 bytes a row, each cell a
// CP437 character byte and an attribute byte (bits 0-3 foreground, 4-6 background, 7 blink).
template <int Rows>
struct ScreenImage {
  static constexpr int rows = Rows;
  uint8_t cells[Rows * 160];
};
