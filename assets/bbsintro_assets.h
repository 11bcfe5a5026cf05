// SPDX-License-Identifier: GPL-2.0-or-later
// assets/bbsintro_assets.h: bbsintro's tall picture, advertisement text and tune.
#pragma once

#include <cstdint>

#include "assets/screen_image.h"

extern const ScreenImage<128> intro_picture;
extern const uint8_t scroller_text[347];  // CP437, no terminator
extern const uint8_t intro_song[10803];   // HSC-Tracker module
