// platform/host/window/presenter.cpp: the window, the renderer and the two-step enlargement.
#include "platform/host/window/presenter.h"

namespace pc::window {

std::unique_ptr<Presenter> Presenter::open(const char* title) {
  SDL_DisplayMode desktop{};
  Rect size{0, 0, 960, 720};
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) size = initial_window_size(desktop.w, desktop.h);
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                                        size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return nullptr;
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (renderer == nullptr) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
  if (renderer == nullptr) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::make_unique<Presenter>(window, renderer);
}

Presenter::Presenter(SDL_Window* window, SDL_Renderer* renderer) : window_(window), renderer_(renderer) {}

Presenter::~Presenter() {
  if (prescaled_ != nullptr) SDL_DestroyTexture(prescaled_);
  if (picture_ != nullptr) SDL_DestroyTexture(picture_);
  SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

int Presenter::display_refresh_hz() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0) return mode.refresh_rate;
  return 60;
}

void Presenter::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

bool Presenter::ensure_texture(SDL_Texture*& texture, int access, int w, int h, SDL_ScaleMode mode) {
  if (texture != nullptr) {
    int tw = 0, th = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
    if (tw == w && th == h) return true;
    SDL_DestroyTexture(texture);
  }
  // Four bytes a pixel: the format renderers take without converting on every upload.
  texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGB888, access, w, h);
  if (texture == nullptr) return false;
  SDL_SetTextureScaleMode(texture, mode);
  return true;
}

void Presenter::present(const VideoState& video, BlinkPhase phase) {
  render_video(video, phase, rgb_);
  if (!ensure_texture(picture_, SDL_TEXTUREACCESS_STREAMING, rgb_.width, rgb_.height, SDL_ScaleModeNearest)) return;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(picture_, nullptr, &pixels, &pitch) != 0) return;
  SDL_ConvertPixels(rgb_.width, rgb_.height, SDL_PIXELFORMAT_RGB24, rgb_.pixels.data(), rgb_.width * 3,
                    SDL_PIXELFORMAT_RGB888, pixels, pitch);
  SDL_UnlockTexture(picture_);
  have_picture_ = true;
  draw();
}

void Presenter::present_again() {
  if (have_picture_) {
    draw();
  } else {
    present_black();
  }
}

void Presenter::present_black() {
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderPresent(renderer_);
}

void Presenter::draw() {
  int out_w = 0, out_h = 0;
  SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
  const Placement p = place_picture(rgb_.width, rgb_.height, out_w, out_h);
  const SDL_Rect dest{p.dest.x, p.dest.y, p.dest.w, p.dest.h};
  SDL_Texture* source = picture_;
  const int pre_w = rgb_.width * p.prescale_x;
  const int pre_h = rgb_.height * p.prescale_y;
  const bool exact = pre_w == p.dest.w && pre_h == p.dest.h;
  if ((p.prescale_x > 1 || p.prescale_y > 1) && !exact && SDL_RenderTargetSupported(renderer_) &&
      ensure_texture(prescaled_, SDL_TEXTUREACCESS_TARGET, pre_w, pre_h, SDL_ScaleModeLinear)) {
    SDL_SetTextureScaleMode(picture_, SDL_ScaleModeNearest);
    SDL_SetRenderTarget(renderer_, prescaled_);
    SDL_RenderCopy(renderer_, picture_, nullptr, nullptr);
    SDL_SetRenderTarget(renderer_, nullptr);
    source = prescaled_;
  } else {
    // One step: hard edges when the size is an exact multiple, smooth otherwise.
    SDL_SetTextureScaleMode(picture_, exact ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  }
  SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
  SDL_RenderClear(renderer_);
  SDL_RenderCopy(renderer_, source, nullptr, &dest);
  SDL_RenderPresent(renderer_);
}

}  // namespace pc::window
