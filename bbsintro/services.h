// SPDX-License-Identifier: GPL-2.0-or-later
// bbsintro/services.h: the intro's own thin wrappers over the BIOS, DOS and adapter ports.
#pragma once

#include <cstdint>

namespace bbsintro {

void set_video_mode(uint8_t mode);
void hide_cursor();
void show_cursor();
void wait_retrace();
void set_dac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
void pause_us(uint16_t n);
void block_copy(const uint8_t* source, uint8_t* destination, uint16_t count);
bool key_down();
void write_line(const char* text);

void run_frame_loop();
void run_credits();

}  // namespace bbsintro
