// SPDX-License-Identifier: GPL-2.0-or-later
// kit/palette.cpp: reading and writing DAC entries through the VGA ports, the fade and the three
// palettes.
#include "kit/palette.h"

#include "platform/machine/pc.h"

Palette black_palette;
Palette white_palette;
Palette saved_palette;

void set_dac_color(int16_t index, const Rgb& rgb) {
  outp(0x3C6, 0xFF);
  outp(0x3C8, (uint8_t)(index & 0xFF));
  outp(0x3C9, (uint8_t)(rgb.red & 0xFF));
  outp(0x3C9, (uint8_t)(rgb.green & 0xFF));
  outp(0x3C9, (uint8_t)(rgb.blue & 0xFF));
}

void get_dac_color(int16_t index, Rgb& rgb) {
  outp(0x3C6, 0xFF);
  outp(0x3C7, (uint8_t)(index & 0xFF));
  rgb.red = (int16_t)inp(0x3C9);
  rgb.green = (int16_t)inp(0x3C9);
  rgb.blue = (int16_t)inp(0x3C9);
}

static int16_t direction(int16_t from, int16_t to) {
  if (to > from) return 1;
  if (to < from) return -1;
  return 0;
}

// Moves one field by step toward its target without passing it.
static int16_t move_field(int16_t value, int16_t target, int16_t step) {
  int16_t dir = direction(value, target);
  value = (int16_t)(value + step * dir);
  if (dir == -1 && value < target) value = target;
  if (dir == 1 && value > target) value = target;
  return value;
}

int16_t fade_palette(int16_t step, const Palette target) {
  // A zero step can form no frame count; run nothing rather than divide by zero.
  if (step == 0) return 0;
  int16_t frames = (int16_t)(63 / step);
  for (int16_t frame = 0; frames > frame; frame++) {
    for (int16_t entry = 0; entry < 256; entry++) {
      Rgb work;
      // Two readings per entry, the second kept: the fade's port traffic counts both.
      get_dac_color(entry, work);
      get_dac_color(entry, work);
      work.red = move_field(work.red, target[entry].red, step);
      work.green = move_field(work.green, target[entry].green, step);
      work.blue = move_field(work.blue, target[entry].blue, step);
      set_dac_color(entry, work);
    }
    delay_ms(1);
  }
  return frames;
}

void capture_palettes() {
  for (int16_t entry = 0; entry < 256; entry++) {
    get_dac_color(entry, saved_palette[entry]);
    get_dac_color(entry, saved_palette[entry]);
  }
  for (int entry = 0; entry < 256; entry++) {
    black_palette[entry].red = 0;
    black_palette[entry].green = 0;
    black_palette[entry].blue = 0;
  }
  for (int entry = 0; entry < 256; entry++) {
    white_palette[entry].red = 63;
    white_palette[entry].green = 63;
    white_palette[entry].blue = 63;
  }
}
