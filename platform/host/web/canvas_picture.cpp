// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/canvas_picture.cpp: the canvas's picture at the adapter's own size.
#include "platform/host/web/canvas_picture.h"

#include "platform/host/web/page_calls.h"
#include "platform/picture/render.h"

namespace pc::web {
namespace {

// Canvas pixels: red, green, blue, alpha bytes in memory order.
constexpr OutputFormat kCanvasFormat{0, 8, 16, 0xFF000000u};

}  // namespace

void CanvasPicture::show(const VideoState& video, BlinkPhase phase, uint64_t machine_us) {
  const int w = picture_width(video);
  const int h = picture_height(video);
  if (w != width_ || h != height_) {
    width_ = w;
    height_ = h;
    pixels_.assign(static_cast<size_t>(w) * h, 0);
    renderer_.set_output(w, h, OutputPlacement{{0, 0, w, h}, 1, 1}, kCanvasFormat);
  }
  const std::vector<OutputRect>& rects =
      renderer_.draw(video, phase, OutputBuffer{pixels_.data(), w, w, h});
  if (rects.empty()) return;
  show_picture(pixels_.data(), w, h, rects, machine_us, phase.cursor_on);
}

}  // namespace pc::web
