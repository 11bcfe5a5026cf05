// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/capture/gif_reader.h: a recording decoded by giflib and played back onto its canvas,
// for the tests.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/render.h"

namespace record_test {

struct GifFrame {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
  int delay_cs = 0;
  int disposal = 0;
  int transparent = -1;
  std::vector<std::array<uint8_t, 3>> colours;  // the frame's local colour table
  std::vector<uint8_t> indices;
};

struct DecodedGif {
  int width = 0;
  int height = 0;
  bool has_global_colours = false;
  bool loops = false;
  std::vector<GifFrame> frames;

  // When each frame comes up, in hundredths from the start, and the end of the last.
  std::vector<uint64_t> starts_cs() const;
  uint64_t total_cs() const;
  // Draws frame index over canvas (which starts as black_canvas()).
  void draw(size_t index, pc::RgbImage& canvas) const;
  pc::RgbImage black_canvas() const;
  // The canvas once frames 0..last have been drawn.
  pc::RgbImage canvas_after(size_t last) const;
  // The frame on show at t_us after the start.
  size_t frame_at(uint64_t t_us) const;
  // The colours that frame index draws, as RGB keys (r << 16 | g << 8 | b), sorted, unique.
  std::vector<uint32_t> colours_drawn(size_t index) const;
};

std::optional<DecodedGif> read_gif_bytes(const std::vector<uint8_t>& bytes, std::string* error);
std::optional<DecodedGif> read_gif_file(const std::string& path, std::string* error);

// The part of picture at (left, top) of size width x height, as its own image.
pc::RgbImage crop(const pc::RgbImage& picture, int left, int top, int width, int height);

}  // namespace record_test
