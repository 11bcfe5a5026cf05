// SPDX-License-Identifier: GPL-2.0-or-later
// kit/screen.cpp: putting pictures on the text screen, the font upload and the text-mode reset.
#include "kit/screen.h"

#include "platform/machine/pc.h"

void show_screen(const ScreenImage<23>& image) { put_cells(1, 1, 80, 23, image.cells); }

// Both moving effects put the image's leading rows into screen rows top..25; only the order of
// top differs. The wait comes first so that the call ends on the final put.
void rise_screen(const ScreenImage<25>& image) {
  for (int top = 25; top >= 1; top--) {
    delay_ms(15);
    put_cells(1, top, 80, 25, image.cells);
  }
}

void sink_screen(const ScreenImage<25>& image) {
  for (int top = 1; top <= 25; top++) {
    delay_ms(15);
    put_cells(1, top, 80, 25, image.cells);
  }
}

void load_font(const uint8_t* font) { bios_load_user_font(font, 16, 0, 256, 0); }

void set_text_mode() { bios_set_video_mode(3); }
