// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/x_window_copy.cpp: XCopyArea within SDL's X11 window, with a GC of its own
// that reports a copy from hidden pixels (GraphicsExpose, else a NoExpose), read by SDL's own
// event loop as window-system events: a look into Xlib's queue here would read the connection.
#include "platform/host/window/x_window_copy.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace pc::window {

struct XWindowCopy::Handles {
  ::Display* display = nullptr;
  ::Window window = 0;
  GC gc = nullptr;
};

std::unique_ptr<XWindowCopy> XWindowCopy::open(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
    return nullptr;
  auto x = std::make_unique<Handles>();
  x->display = info.info.x11.display;
  x->window = info.info.x11.window;
  XGCValues values{};
  values.graphics_exposures = True;
  x->gc = XCreateGC(x->display, x->window, GCGraphicsExposures, &values);
  if (x->gc == nullptr) return nullptr;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  return std::make_unique<XWindowCopy>(std::move(x));
}

XWindowCopy::XWindowCopy(std::unique_ptr<Handles> handles) : x_(std::move(handles)) {}

XWindowCopy::~XWindowCopy() { XFreeGC(x_->display, x_->gc); }

void XWindowCopy::move(const OutputMove& m) {
  XCopyArea(x_->display, x_->window, x_->window, x_->gc, m.from.x, m.from.y,
            static_cast<unsigned>(m.from.w), static_cast<unsigned>(m.from.h), m.from.x, m.to_y);
}

bool XWindowCopy::took_hidden_pixels(const SDL_SysWMmsg& message) const {
  if (message.subsystem != SDL_SYSWM_X11) return false;
  const XEvent& event = message.msg.x11.event;
  return event.type == GraphicsExpose && event.xgraphicsexpose.drawable == x_->window;
}

}  // namespace pc::window
