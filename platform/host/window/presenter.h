// platform/host/window/presenter.h: the SDL window and its renderer: a frame drawn through the
// shared pixel renderer, enlarged sharp into the 4:3 rectangle, presented without tearing.
#pragma once

#include <SDL.h>

#include <memory>

#include "platform/host/window/scaling.h"
#include "platform/render.h"

namespace pc::window {

class Presenter {
 public:
  // Nothing when the window or every renderer fails (an accelerated one with vsync is tried
  // first, then SDL's software renderer).
  static std::unique_ptr<Presenter> open(const char* title);
  ~Presenter();
  Presenter(const Presenter&) = delete;
  Presenter& operator=(const Presenter&) = delete;

  SDL_Window* window() const { return window_; }
  int display_refresh_hz() const;
  void toggle_fullscreen();

  // Draws the picture of video (the DAC and mask as given) and presents it.
  void present(const VideoState& video, BlinkPhase phase);
  // Presents the picture drawn last again (the window was resized or uncovered).
  void present_again();
  // A black window, before the program's first frame.
  void present_black();

  Presenter(SDL_Window* window, SDL_Renderer* renderer);

 private:
  bool ensure_texture(SDL_Texture*& texture, int access, int w, int h, SDL_ScaleMode mode);
  void draw();

  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* picture_ = nullptr;    // the adapter's pixels, 720x400 or 640x480
  SDL_Texture* prescaled_ = nullptr;  // enlarged by whole numbers, hard edges
  RgbImage rgb_;
  bool have_picture_ = false;
};

}  // namespace pc::window
