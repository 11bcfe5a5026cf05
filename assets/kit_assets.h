// SPDX-License-Identifier: GPL-2.0-or-later
// assets/kit_assets.h: the screen kit's own text: the marquee greeting.
#pragma once

extern const char marquee_text[400];  // 399 printable characters and the terminating zero
