// SPDX-License-Identifier: GPL-2.0-or-later
// assets/appterm_assets.h: appterm's built-in pictures, character set and file banner.
#pragma once

#include <cstdint>

#include "assets/screen_image.h"

extern const ScreenImage<25> title_image;
extern const ScreenImage<25> menu_image;
extern const ScreenImage<25> wait_image;
extern const ScreenImage<25> chat_image;
extern const ScreenImage<25> distro_chat_image;
extern const ScreenImage<25> farewell_image;
extern const uint8_t screen_font[4096];
// The application file's banner: 23 lines of CP437, zero-terminated, without line ends.
extern const char* const application_banner[23];
