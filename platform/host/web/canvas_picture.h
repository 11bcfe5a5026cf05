// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/canvas_picture.h: the picture as the page's canvas has it, at the canvas's
// own size in device pixels, kept up to date by the window's renderer, so that only the boxes
// that changed are posted to the worker's script.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/web/page_calls.h"
#include "platform/machine/machine.h"
#include "platform/picture/render_output.h"

namespace pc::web {

class CanvasPicture {
 public:
  // Brings the page's picture up to video at phase, the machine's at machine_us.
  void show(const VideoState& video, BlinkPhase phase, uint64_t machine_us);
  // The same; the picture then stands after the run's memory has gone.
  void keep(const VideoState& video, BlinkPhase phase, uint64_t machine_us);
  // The page laid the canvas out anew: video must be drawn again at the new size.
  bool resized(const VideoState& video) const { return size_for(video) != size_; }

 private:
  CanvasSize size_for(const VideoState& video) const;

  OutputRenderer renderer_;
  std::vector<uint32_t> pixels_;
  CanvasSize size_;
};

}  // namespace pc::web
