// SPDX-License-Identifier: GPL-2.0-or-later
// platform/picture/placement.cpp: the 4:3 rectangle and the whole-number enlargement.
#include "platform/picture/placement.h"

#include <algorithm>
#include <vector>

namespace pc {

// Fits a picture into an output and can render it there as RGB bytes. The full width is tried
// first, and the height sets the size if that is too tall: 1920x1080 gives 1440 high, so it
// becomes 1440x1080 at x 240, and a 720x400 picture is prescaled by 2 both ways. Sizes of zero or
// less return the default placement.
OutputPlacement place_picture(int picture_w, int picture_h, int output_w, int output_h) {
  OutputPlacement p;
  if (picture_w <= 0 || picture_h <= 0 || output_w <= 0 || output_h <= 0) return p;
  // The largest 4:3 rectangle inside the output, rounded to the nearest pixel.
  int w = output_w;
  int h = (output_w * 3 + 2) / 4;
  if (h > output_h) {
    h = output_h;
    w = std::min(output_w, (output_h * 4 + 1) / 3);
  }
  p.dest = OutputRect{(output_w - w) / 2, (output_h - h) / 2, w, h};
  p.prescale_x = std::max(1, w / picture_w);
  p.prescale_y = std::max(1, h / picture_h);
  return p;
}

RgbImage render_video_at(const VideoState& video, BlinkPhase phase, int output_w, int output_h) {
  OutputRenderer renderer;
  renderer.set_output(
      output_w, output_h,
      place_picture(picture_width(video), picture_height(video), output_w, output_h),
      OutputFormat{16, 8, 0, 0});
  std::vector<uint32_t> pixels(static_cast<size_t>(output_w) * output_h);
  renderer.draw(video, phase, OutputBuffer{pixels.data(), output_w, output_w, output_h});
  RgbImage image{output_w, output_h, std::vector<uint8_t>(pixels.size() * 3)};
  // The format's shifts of 16, 8 and 0 put red, green and blue there, so 0x00AA5500 unpacks to AA
  // 55 00.
  for (size_t i = 0; i < pixels.size(); ++i) {
    image.pixels[i * 3] = static_cast<uint8_t>(pixels[i] >> 16);
    image.pixels[i * 3 + 1] = static_cast<uint8_t>(pixels[i] >> 8);
    image.pixels[i * 3 + 2] = static_cast<uint8_t>(pixels[i]);
  }
  return image;
}

}  // namespace pc
