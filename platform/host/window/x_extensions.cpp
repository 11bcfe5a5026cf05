// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/x_extensions.cpp: XListExtensions on the display SDL will use ($DISPLAY).
#include "platform/host/window/x_extensions.h"

#include <X11/Xlib.h>

namespace pc::window {

std::vector<std::string> x_server_extensions() {
  std::vector<std::string> out;
  ::Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return out;
  int count = 0;
  char** names = XListExtensions(display, &count);
  for (int i = 0; i < count; ++i) out.emplace_back(names[i]);
  if (names != nullptr) XFreeExtensionList(names);
  XCloseDisplay(display);
  return out;
}

}  // namespace pc::window
