// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/scaling.cpp: the window's first size.
#include "platform/host/window/scaling.h"

namespace pc::window {

Rect initial_window_size(int screen_w, int screen_h) {
  int k = 2;
  while ((k + 1) * 240 <= screen_h * 85 / 100 && (k + 1) * 320 <= screen_w) ++k;
  return Rect{0, 0, k * 320, k * 240};
}

}  // namespace pc::window
