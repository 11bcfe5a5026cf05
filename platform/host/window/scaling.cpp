// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/scaling.cpp: the 4:3 rectangle and the whole-number enlargement.
#include "platform/host/window/scaling.h"

#include <algorithm>

namespace pc::window {

Placement place_picture(int picture_w, int picture_h, int window_w, int window_h) {
  Placement p;
  if (picture_w <= 0 || picture_h <= 0 || window_w <= 0 || window_h <= 0) return p;
  // The largest 4:3 rectangle inside the window, rounded to the nearest pixel.
  int w = window_w;
  int h = (window_w * 3 + 2) / 4;
  if (h > window_h) {
    h = window_h;
    w = std::min(window_w, (window_h * 4 + 1) / 3);
  }
  p.dest = Rect{(window_w - w) / 2, (window_h - h) / 2, w, h};
  p.prescale_x = std::max(1, w / picture_w);
  p.prescale_y = std::max(1, h / picture_h);
  return p;
}

Rect initial_window_size(int screen_w, int screen_h) {
  int k = 2;
  while ((k + 1) * 240 <= screen_h * 85 / 100 && (k + 1) * 320 <= screen_w) ++k;
  return Rect{0, 0, k * 320, k * 240};
}

}  // namespace pc::window
