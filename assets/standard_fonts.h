// SPDX-License-Identifier: GPL-2.0-or-later
// assets/standard_fonts.h: the adapter's standard character sets, built from Debian's console-data.
#pragma once

#include <cstdint>

extern const uint8_t standard_font_8x16[256 * 16];  // mode 3: default8x16, 16 rows a glyph
extern const uint8_t standard_font_8x8[256 * 8];    // mode 0x26: first 8 rows of default8x9
