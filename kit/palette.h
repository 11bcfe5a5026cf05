// SPDX-License-Identifier: GPL-2.0-or-later
// kit/palette.h: DAC colours, palettes and fades.
#pragma once

#include <cstdint>

struct Rgb {
  int16_t red;
  int16_t green;
  int16_t blue;
};

typedef Rgb Palette[256];

extern Palette black_palette;
extern Palette white_palette;
extern Palette saved_palette;

void set_dac_color(int16_t index, const Rgb& rgb);
void get_dac_color(int16_t index, Rgb& rgb);
int16_t fade_palette(int16_t step, const Palette target);
// Run this before fading to these palettes: until then all three are zero, so even white_palette
// would fade to black.
void capture_palettes();
