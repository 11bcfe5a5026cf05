// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/x_window_copy.h: pixels of an X11 window moved by the X server itself, on
// SDL's own connection so that the moves keep their order with SDL's image requests; and
// whether a move took from a part of the window that was not shown (kept apart: Xlib's
// macros clash with names).
#pragma once

#include <SDL.h>

struct SDL_SysWMmsg;

#include <memory>

#include "platform/picture/render_output.h"

namespace pc::window {

class XWindowCopy {
 public:
  // Nothing when the window is not an X11 one.
  static std::unique_ptr<XWindowCopy> open(SDL_Window* window);
  ~XWindowCopy();
  XWindowCopy(const XWindowCopy&) = delete;
  XWindowCopy& operator=(const XWindowCopy&) = delete;

  // Queued on the connection; it goes out with SDL's next update of the window.
  void move(const OutputMove& m);
  // Whether a window-system event (SDL_SYSWMEVENT, turned on by open) says that a move took
  // pixels that were covered or off the screen, so that what the window shows is wrong.
  bool took_hidden_pixels(const SDL_SysWMmsg& message) const;

  struct Handles;
  explicit XWindowCopy(std::unique_ptr<Handles> handles);

 private:
  std::unique_ptr<Handles> x_;
};

}  // namespace pc::window
