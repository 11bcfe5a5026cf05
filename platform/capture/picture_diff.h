// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/picture_diff.h: what changed between two pictures, and a rectangle of one as
// colour indices.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture/render.h"

namespace record {

struct Rect {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;

  bool empty() const { return width <= 0 || height <= 0; }
  bool operator==(const Rect&) const = default;
};

// The smallest rectangle holding every pixel in which after differs from before; the whole of
// after when the sizes differ; empty when the pictures are the same.
Rect changed_rect(const pc::RgbImage& before, const pc::RgbImage& after);

// A rectangle of a picture as indices into a colour table of its own, each pixel scale x scale.
struct IndexedPicture {
  int width = 0;  // in output pixels (scaled)
  int height = 0;
  std::vector<uint8_t> colours;  // red, green, blue per entry, in order of first appearance
  std::vector<uint8_t> indices;  // row-major, width * height
};

// Fills out with rect of picture (no allocation once out has grown to the size). A text-mode
// picture has at most 16 colours; more than 256 cannot be a GIF frame and fails with error.
bool index_rect(const pc::RgbImage& picture, Rect rect, int scale, IndexedPicture& out,
                std::string* error);

}  // namespace record
