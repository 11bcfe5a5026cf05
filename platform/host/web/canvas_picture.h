// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/canvas_picture.h: the picture as the page's canvas has it, kept up to date by
// the window's renderer, so that only the boxes that changed are posted to the worker's script.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/picture/render_output.h"

namespace pc::web {

class CanvasPicture {
 public:
  // Brings the page's picture up to video at phase, the machine's at machine_us.
  void show(const VideoState& video, BlinkPhase phase, uint64_t machine_us);

 private:
  OutputRenderer renderer_;
  std::vector<uint32_t> pixels_;
  int width_ = 0;
  int height_ = 0;
};

}  // namespace pc::web
