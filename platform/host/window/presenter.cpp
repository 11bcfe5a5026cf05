// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/presenter.cpp: the window, the choice of its drawing path, and the
// changed rectangles sent to the window system.
#include "platform/host/window/presenter.h"

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/host/window/x_extensions.h"
#include "platform/host/window/x_window_copy.h"

namespace pc::window {
namespace {

// The GL renderer string of the context current on this thread.
std::string gl_renderer_string() {
  using GetString = const unsigned char* (*)(unsigned);
  constexpr unsigned kGlRenderer = 0x1F01;
  const auto get = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const unsigned char* name = get != nullptr ? get(kGlRenderer) : nullptr;
  return name != nullptr ? reinterpret_cast<const char*>(name) : "";
}

// A renderer of SDL's on a GPU, or nothing (none made, or it runs in software).
SDL_Renderer* gpu_renderer(SDL_Window* window, GlOverride override) {
  SDL_Renderer* renderer =
      SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (renderer == nullptr) return nullptr;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(renderer, &info);
  const std::string_view name = info.name != nullptr ? info.name : "";
  const std::string gl = name.substr(0, 6) == "opengl" ? gl_renderer_string() : std::string();
  if (path_for_renderer(name, gl, override) == PresentPath::Gl) return renderer;
  SDL_DestroyRenderer(renderer);
  return nullptr;
}

OutputFormat format_of(const SDL_PixelFormat& f) {
  return OutputFormat{f.Rshift, f.Gshift, f.Bshift, f.Amask};
}

}  // namespace

std::unique_ptr<Presenter> Presenter::open(const char* title) {
  // The window's surface is SDL's plain window memory, never a texture of SDL's own renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  SDL_DisplayMode desktop{};
  Rect size{0, 0, 960, 720};
  if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) size = initial_window_size(desktop.w, desktop.h);
  const char* driver = SDL_GetCurrentVideoDriver();
  const std::string_view driver_name = driver != nullptr ? driver : "";
  // Made for GL from the start where GL is tried, so that SDL does not make the window again.
  const GlOverride override = gl_override(std::getenv("KELVRA_WINDOW_GL"));
  const std::vector<std::string> extensions = driver_name == "x11" && override == GlOverride::Auto
                                                  ? x_server_extensions()
                                                  : std::vector<std::string>{};
  const bool try_gpu =
      override == GlOverride::Always ||
      (override == GlOverride::Auto && gl_may_be_hardware(driver_name, extensions));
  const Uint32 flags =
      SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | (try_gpu ? SDL_WINDOW_OPENGL : 0);
  SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        size.w, size.h, flags);
  if (window == nullptr) return nullptr;
  SDL_Renderer* renderer = try_gpu ? gpu_renderer(window, override) : nullptr;
  if (renderer == nullptr && SDL_GetWindowSurface(window) == nullptr) {
    SDL_DestroyWindow(window);
    return nullptr;
  }
  return std::make_unique<Presenter>(window, renderer);
}

Presenter::Presenter(SDL_Window* window, SDL_Renderer* renderer)
    : window_(window), renderer_(renderer) {
  // KELVRA_WINDOW_X_COPY=0 leaves scrolls to the client, for comparing the two.
  const char* x_copy = std::getenv("KELVRA_WINDOW_X_COPY");
  if (renderer_ == nullptr && (x_copy == nullptr || std::string_view(x_copy) != "0"))
    x_copy_ = XWindowCopy::open(window_);
}

Presenter::~Presenter() {
  x_copy_.reset();
  if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
  SDL_DestroyWindow(window_);
}

int Presenter::display_refresh_hz() const {
  SDL_DisplayMode mode{};
  if (SDL_GetWindowDisplayMode(window_, &mode) == 0 && mode.refresh_rate > 0)
    return mode.refresh_rate;
  return 60;
}

void Presenter::toggle_fullscreen() {
  const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

// The window's surface, which SDL makes anew at each size; four bytes a pixel are drawn in
// place, anything narrower through a surface of four bytes a pixel.
bool Presenter::surface_target(int& w, int& h, OutputFormat& format, OutputBuffer& buffer) {
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return false;
  if (surface != surface_ || surface->w != out_w_ || surface->h != out_h_) {
    surface_ = surface;
    out_w_ = surface->w;
    out_h_ = surface->h;
    if (shadow_ != nullptr) SDL_FreeSurface(shadow_);
    shadow_ = nullptr;
    if (surface->format->BytesPerPixel != 4) {
      shadow_ = SDL_CreateRGBSurfaceWithFormat(0, out_w_, out_h_, 32, SDL_PIXELFORMAT_XRGB8888);
      if (shadow_ == nullptr) return false;
    }
    choose_moves();
    renderer_output_.invalidate();
    send_all_ = true;
  }
  SDL_Surface* drawn = shadow_ != nullptr ? shadow_ : surface;
  w = out_w_;
  h = out_h_;
  format = format_of(*drawn->format);
  buffer = OutputBuffer{static_cast<uint32_t*>(drawn->pixels), drawn->pitch / 4, w, h};
  return true;
}

bool Presenter::gl_target(int& w, int& h, OutputFormat& format, OutputBuffer& buffer) {
  int ow = 0, oh = 0;
  if (SDL_GetRendererOutputSize(renderer_, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return false;
  if (texture_ == nullptr || ow != out_w_ || oh != out_h_) {
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    texture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, ow, oh);
    if (texture_ == nullptr) return false;
    out_w_ = ow;
    out_h_ = oh;
    gl_pixels_.assign(static_cast<size_t>(ow) * oh, 0);
    renderer_output_.invalidate();
    send_all_ = true;
  }
  w = out_w_;
  h = out_h_;
  format = OutputFormat{16, 8, 0, 0xFF000000u};
  buffer = OutputBuffer{gl_pixels_.data(), out_w_, w, h};
  return true;
}

bool Presenter::target(int& w, int& h, OutputFormat& format, OutputBuffer& buffer) {
  return renderer_ != nullptr ? gl_target(w, h, format, buffer)
                              : surface_target(w, h, format, buffer);
}

// A move on the server needs the window to show the very pixels drawn.
void Presenter::choose_moves() {
  renderer_output_.set_moves_outside(x_copy_ != nullptr && shadow_ == nullptr && !x_copy_paused_);
}

void Presenter::window_exposed() {
  send_all_ = true;
  x_copy_paused_ = false;
  choose_moves();
  // Where the server moves scrolls, the buffer holds the picture only where it was drawn last.
  if (x_copy_ != nullptr) renderer_output_.invalidate();
}

bool Presenter::pixels_lost(const SDL_SysWMmsg& message) {
  if (x_copy_ == nullptr || !x_copy_->took_hidden_pixels(message)) return false;
  x_copy_paused_ = true;
  choose_moves();
  renderer_output_.invalidate();
  send_all_ = true;
  return true;
}

void Presenter::present(const VideoState& video, BlinkPhase phase) {
  int w = 0, h = 0;
  OutputFormat format;
  OutputBuffer buffer;
  if (!target(w, h, format, buffer)) return;
  renderer_output_.set_output(
      w, h, place_picture(picture_width(video), picture_height(video), w, h), format);
  const std::vector<OutputRect>& changed = renderer_output_.draw(video, phase, buffer);
  const std::vector<OutputMove>& moves = renderer_output_.moves();
  if (send_all_) {
    send_all_ = false;
    send({OutputRect{0, 0, w, h}}, {});
  } else if (!changed.empty() || !moves.empty()) {
    send(changed, moves);
  }
}

void Presenter::send(const std::vector<OutputRect>& rects, const std::vector<OutputMove>& moves) {
  std::vector<SDL_Rect> sdl_rects;
  sdl_rects.reserve(rects.size() + 1);
  for (const OutputRect& r : rects) sdl_rects.push_back(SDL_Rect{r.x, r.y, r.w, r.h});
  if (renderer_ != nullptr) {
    for (const SDL_Rect& r : sdl_rects) {
      SDL_UpdateTexture(texture_, &r, &gl_pixels_[static_cast<size_t>(r.y) * out_w_ + r.x],
                        out_w_ * 4);
    }
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
    SDL_RenderPresent(renderer_);
    return;
  }
  if (shadow_ != nullptr) {
    for (SDL_Rect r : sdl_rects) SDL_BlitSurface(shadow_, &r, surface_, &r);
  }
  // The moves go first on the same connection; SDL's update sends the rest and waits for all.
  for (const OutputMove& m : moves) x_copy_->move(m);
  const int count = static_cast<int>(sdl_rects.size());
  sdl_rects.push_back(SDL_Rect{});  // never null, even with no rectangle
  SDL_UpdateWindowSurfaceRects(window_, sdl_rects.data(), count);
}

void Presenter::present_black() {
  renderer_output_.invalidate();
  send_all_ = true;
  if (renderer_ != nullptr) {
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    SDL_RenderPresent(renderer_);
    return;
  }
  SDL_Surface* surface = SDL_GetWindowSurface(window_);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
  SDL_UpdateWindowSurface(window_);
}

}  // namespace pc::window
