// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/video_canvas.h: the frame of a video made of the adapter's pictures: its size
// and pixel shape, and each picture drawn sharp into it.
//
// A VGA monitor shows both text modes' pictures (720x400 and 640x480) over the same 4:3 area, so
// a video does too: its frame has one size for the whole span, stored with the pixel shape that
// makes it 4:3. A picture of the frame's own mode is enlarged by whole pixels (exact); one of the
// other mode, or any picture in a frame of a free size (1440x1080 for an upload), is scaled by
// area, as if each pixel were a tiny square of its colour: pixels stay sharp, and an uneven step
// shows as one blended column or row instead of a doubled one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture/render.h"

namespace record {

// The size a video's frame is asked for: a whole-pixel enlargement of the first picture, or
// a fixed size.
struct FrameSize {
  int scale = 1;  // used when width is 0
  int width = 0;  // a free size: every picture fills width x height
  int height = 0;
};

// "1440x1080" (each side even, 64-7680 by 64-4320); false with error saying why otherwise.
bool parse_frame_size(const std::string& text, FrameSize& out, std::string* error);

struct FrameGeometry {
  int width = 0;
  int height = 0;
  int sar_num = 1;  // the pixel's width to its height, in lowest terms
  int sar_den = 1;
};

// The frame for a span whose first picture is picture_width x picture_height.
FrameGeometry frame_geometry(const FrameSize& size, int picture_width, int picture_height);

// One output pixel's source pixels: the first, and the weights of it and those after it (256ths).
struct ScaleTap {
  int first = 0;
  std::vector<uint16_t> weight;
};

// Draws picture over the whole of a width x height frame (packed RGB, stride bytes a row).
class FrameScaler {
 public:
  void draw(const pc::RgbImage& picture, uint8_t* frame, int stride, int width, int height);

 private:
  void plan(int picture_width, int picture_height, int width, int height);

  int planned_[4] = {0, 0, 0, 0};
  std::vector<ScaleTap> columns_;
  std::vector<ScaleTap> rows_;
  std::vector<uint32_t> line_;  // one source row scaled across, 3 sums a pixel
};

}  // namespace record
