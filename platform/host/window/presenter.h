// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/presenter.h: the SDL window and what its picture is drawn into: the
// window's own surface, or a GL texture of the window's size where GL runs on a GPU. The
// picture is drawn at the window's size, and only the rectangles that changed are shown; on
// an X11 surface a scroll is moved by the X server, not drawn or sent again.
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "platform/host/window/present_path.h"
#include "platform/host/window/scaling.h"
#include "platform/host/window/x_window_copy.h"
#include "platform/picture/render_output.h"

namespace pc::window {

class Presenter {
 public:
  // Nothing when the window cannot be made, or neither a GPU renderer nor the window's surface.
  static std::unique_ptr<Presenter> open(const char* title);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  SDL_Window* window() const { return window_; }
  PresentPath path() const { return renderer_ != nullptr ? PresentPath::Gl : PresentPath::Surface; }
  int display_refresh_hz() const;
  void toggle_fullscreen();
  // Brings the window up to the picture of video (the DAC and mask as given): nothing is drawn
  // or sent when nothing changed.
  void present(const VideoState& video, BlinkPhase phase);
  // The window system lost what the window showed (uncovered, restored): all is sent again,
  // and scrolls are moved by the server again.
  void window_exposed();
  // Whether a window-system event says that a move of the server's took pixels that were
  // hidden (covered, off the screen): then the window is drawn whole at the next present, and
  // scrolls are drawn here until the next exposure.
  bool pixels_lost(const SDL_SysWMmsg& message);
  // A black window, before the program's first frame.
  void present_black();

  Presenter(SDL_Window* window, SDL_Renderer* renderer);

 private:
  bool target(int& w, int& h, OutputFormat& format, OutputBuffer& buffer);
  void choose_moves();
  bool surface_target(int& w, int& h, OutputFormat& format, OutputBuffer& buffer);
  bool gl_target(int& w, int& h, OutputFormat& format, OutputBuffer& buffer);
  void send(const std::vector<OutputRect>& rects, const std::vector<OutputMove>& moves);

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;     // only on the GL path
  SDL_Texture* texture_ = nullptr;       // the GL path's picture at the output's size
  SDL_Surface* surface_ = nullptr;       // the surface path's: the window's own
  SDL_Surface* shadow_ = nullptr;        // four bytes a pixel where the window's surface has fewer
  std::unique_ptr<XWindowCopy> x_copy_;  // X11 surfaces drawn in place: scrolls moved by the server
  bool x_copy_paused_ = false;           // hidden pixels were taken since the last exposure
  std::vector<uint32_t> gl_pixels_;
  int out_w_ = 0, out_h_ = 0;
  OutputRenderer renderer_output_;
  bool send_all_ = true;
};

}  // namespace pc::window
