// SPDX-License-Identifier: GPL-2.0-or-later
// kit/screen.h: full-screen pictures, the character-set upload and the text-mode reset.
#pragma once

#include <cstdint>

#include "assets/screen_image.h"

void show_screen(const ScreenImage<23>& image);
void rise_screen(const ScreenImage<25>& image);
void sink_screen(const ScreenImage<25>& image);
void load_font(const uint8_t* font);  // 4096 bytes: 256 glyphs of 16 rows
void set_text_mode();
