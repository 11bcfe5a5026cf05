// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/canvas_picture.cpp: the canvas's picture at the canvas's own size.
#include "platform/host/web/canvas_picture.h"

#include "platform/picture/placement.h"
#include "platform/picture/render.h"

namespace pc::web {
namespace {

// Canvas pixels: red, green, blue, alpha bytes in memory order.
constexpr OutputFormat kCanvasFormat{0, 8, 16, 0xFF000000u};

}  // namespace

// Drawn at the device pixels the canvas covers, the picture is the window's at that size and
// the browser scales nothing; until the page says (or where it asks for it), at the adapter's
// own size, which the browser enlarges.
CanvasSize CanvasPicture::size_for(const VideoState& video) const {
  if (const auto page = canvas_size()) return *page;
  return {picture_width(video), picture_height(video)};
}

void CanvasPicture::show(const VideoState& video, BlinkPhase phase, uint64_t machine_us) {
  const CanvasSize size = size_for(video);
  if (size != size_) {
    size_ = size;
    pixels_.assign(static_cast<size_t>(size.width) * size.height, 0);
  }
  renderer_.set_output(
      size.width, size.height,
      place_picture(picture_width(video), picture_height(video), size.width, size.height),
      kCanvasFormat);
  const std::vector<OutputRect>& rects = renderer_.draw(
      video, phase, OutputBuffer{pixels_.data(), size.width, size.width, size.height});
  if (rects.empty()) return;
  show_picture(pixels_.data(), size.width, size.height, rects, machine_us, phase.cursor_on);
}

void CanvasPicture::keep(const VideoState& video, BlinkPhase phase, uint64_t machine_us) {
  show(video, phase, machine_us);
  keep_picture();
}

}  // namespace pc::web
