// SPDX-License-Identifier: GPL-2.0-or-later
// assets/groupintro_assets.h: groupintro's five slides, in stored order 1 to 5.
#pragma once

#include "assets/screen_image.h"

extern const ScreenImage<23> slide_images[5];
