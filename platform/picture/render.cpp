// SPDX-License-Identifier: GPL-2.0-or-later
// platform/picture/render.cpp: draws text cells through the font, the attribute palette and the DAC
// into RGB pixels.
#include "platform/picture/render.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace pc {
namespace {

constexpr bool is_mode3(const VideoState& video) { return video.mode != 0x26; }

int cell_width(const VideoState& video) { return is_mode3(video) ? 9 : 8; }

// The 16 text colours as they leave the DAC: entry through the pixel mask, widened to 8 bits.
std::array<std::array<uint8_t, 3>, 16> text_colours(const VideoState& video) {
  std::array<std::array<uint8_t, 3>, 16> out{};
  for (size_t c = 0; c < out.size(); ++c) {
    const auto& entry = video.dac[kTextColourDacEntry[c] & video.pixel_mask];
    for (size_t k = 0; k < 3; ++k) out[c][k] = widen_dac(entry[k]);
  }
  return out;
}

// Line-graphics characters carry their eighth column into the ninth, so boxes join up.
constexpr bool extends_ninth_column(uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

// A colour packed so that the first three bytes of the word in memory are red, green, blue.
uint32_t pack(const std::array<uint8_t, 3>& rgb) {
  if constexpr (std::endian::native == std::endian::big) {
    return static_cast<uint32_t>(rgb[0]) << 24 | static_cast<uint32_t>(rgb[1]) << 16 |
           static_cast<uint32_t>(rgb[2]) << 8;
  }
  return static_cast<uint32_t>(rgb[0]) | static_cast<uint32_t>(rgb[1]) << 8 |
         static_cast<uint32_t>(rgb[2]) << 16;
}

// Per text row, everything a cell needs is settled once; the scan-line loop then only shifts
// glyph bits and blends two colours by a mask, with no branch per pixel. Each pixel is stored as
// four bytes, the fourth overwritten by the next pixel; the last cell of a row, whose fourth byte
// would leave the row (and at the bottom, the image), is stored three bytes a pixel.
template <int kDots>
void draw_cells(const VideoState& video, BlinkPhase phase, RgbImage& out) {
  const auto colours = text_colours(video);
  std::array<uint32_t, 16> packed{};
  for (size_t c = 0; c < packed.size(); ++c) packed[c] = pack(colours[c]);
  struct Cell {
    const uint8_t* glyph;
    uint32_t background;
    uint32_t difference;  // foreground ^ background
    uint8_t glyph_mask;
    uint8_t ninth_from_eighth;
  };
  std::array<Cell, kColumns> row_cells{};
  const int glyph_height = video.glyph_height;
  const size_t line_bytes = static_cast<size_t>(out.width) * 3;
  for (int row = 0; row < video.rows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const size_t index = static_cast<size_t>(row * kColumns + col) * 2;
      const uint8_t ch = video.cells[index];
      const uint8_t attr = video.cells[index + 1];
      Cell& cell = row_cells[col];
      cell.glyph = &video.font[static_cast<size_t>(ch) * 32];
      cell.background = packed[(attr >> 4) & 0x07];
      cell.difference = packed[attr & 0x0F] ^ cell.background;
      cell.glyph_mask = ((attr & 0x80) != 0 && !phase.characters_on) ? 0x00 : 0xFF;
      cell.ninth_from_eighth = (kDots == 9 && extends_ninth_column(ch)) ? 1 : 0;
    }
    for (int line = 0; line < glyph_height; ++line) {
      uint8_t* const start =
          &out.pixels[static_cast<size_t>(row * glyph_height + line) * line_bytes];
      uint8_t* p = start;
      auto draw = [&]<size_t kStore>(const Cell& cell) {
        const unsigned bits8 = cell.glyph[line] & cell.glyph_mask;
        const unsigned bits = kDots == 9 ? (bits8 << 1) | (bits8 & cell.ninth_from_eighth) : bits8;
        for (int x = kDots - 1; x >= 0; --x, p += 3) {
          const uint32_t pixel = cell.background ^ (cell.difference & (0u - ((bits >> x) & 1u)));
          std::memcpy(p, &pixel, kStore);
        }
      };
      for (int col = 0; col + 1 < kColumns; ++col) draw.template operator()<4>(row_cells[col]);
      draw.template operator()<3>(row_cells[kColumns - 1]);
    }
  }
}

void draw_cursor(const VideoState& video, BlinkPhase phase,
                 const std::array<std::array<uint8_t, 3>, 16>& colours, RgbImage& out) {
  if (!video.cursor_visible || !phase.cursor_on || (video.cursor_start & 0x20) != 0) return;
  if (video.cursor_col < 1 || video.cursor_col > kColumns) return;
  if (video.cursor_row < 1 || video.cursor_row > video.rows) return;
  const int height = video.glyph_height;
  const int first = video.cursor_start & 0x1F;
  const int last = std::min(video.cursor_end & 0x1F, height - 1);
  if (first > last) return;  // the adapter draws no cursor when start passes end
  const size_t cell = static_cast<size_t>((video.cursor_row - 1) * kColumns + video.cursor_col - 1);
  const auto& colour = colours[video.cells[cell * 2 + 1] & 0x0F];
  const int width = cell_width(video);
  for (int line = first; line <= last; ++line) {
    const int y = (video.cursor_row - 1) * height + line;
    uint8_t* p =
        &out.pixels[(static_cast<size_t>(y) * out.width + (video.cursor_col - 1) * width) * 3];
    for (int x = 0; x < width; ++x, p += 3) std::memcpy(p, colour.data(), 3);
  }
}

}  // namespace

int picture_width(const VideoState& video) { return kColumns * cell_width(video); }

int picture_height(const VideoState& video) { return video.rows * video.glyph_height; }

void render_video(const VideoState& video, BlinkPhase phase, RgbImage& out) {
  const int width = picture_width(video);
  const int height = picture_height(video);
  out.width = width;
  out.height = height;
  out.pixels.resize(static_cast<size_t>(width) * height * 3);
  if (cell_width(video) == 9) {
    draw_cells<9>(video, phase, out);
  } else {
    draw_cells<8>(video, phase, out);
  }
  draw_cursor(video, phase, text_colours(video), out);
}

RgbImage render_video(const VideoState& video, BlinkPhase phase) {
  RgbImage out;
  render_video(video, phase, out);
  return out;
}

}  // namespace pc
