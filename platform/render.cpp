// platform/render.cpp: draws text cells through the font, the attribute palette and the DAC into RGB pixels.
#include "platform/render.h"

#include <algorithm>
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
    uint8_t* p = &out.pixels[(static_cast<size_t>(y) * out.width + (video.cursor_col - 1) * width) * 3];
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

  const auto colours = text_colours(video);
  const int dots = cell_width(video);
  const int glyph_height = video.glyph_height;

  // Per text row, everything a cell needs is settled once; the scan-line loop then only
  // shifts glyph bits and picks one of two colours.
  struct Cell {
    const uint8_t* glyph;
    const uint8_t* colour[2];  // [0] background, [1] foreground
    uint8_t glyph_mask;
    uint8_t ninth_from_eighth;
  };
  std::array<Cell, kColumns> row_cells{};
  for (int row = 0; row < video.rows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const size_t index = static_cast<size_t>(row * kColumns + col) * 2;
      const uint8_t ch = video.cells[index];
      const uint8_t attr = video.cells[index + 1];
      Cell& cell = row_cells[col];
      cell.glyph = &video.font[static_cast<size_t>(ch) * 32];
      cell.colour[0] = colours[(attr >> 4) & 0x07].data();
      cell.colour[1] = colours[attr & 0x0F].data();
      cell.glyph_mask = ((attr & 0x80) != 0 && !phase.characters_on) ? 0x00 : 0xFF;
      cell.ninth_from_eighth = extends_ninth_column(ch) ? 1 : 0;
    }
    for (int line = 0; line < glyph_height; ++line) {
      uint8_t* p = &out.pixels[static_cast<size_t>(row * glyph_height + line) * width * 3];
      for (const Cell& cell : row_cells) {
        const unsigned bits = cell.glyph[line] & cell.glyph_mask;
        if (dots == 9) {
          const unsigned bits9 = (bits << 1) | (bits & cell.ninth_from_eighth);
          for (int x = 8; x >= 0; --x, p += 3) std::memcpy(p, cell.colour[(bits9 >> x) & 1], 3);
        } else {
          for (int x = 7; x >= 0; --x, p += 3) std::memcpy(p, cell.colour[(bits >> x) & 1], 3);
        }
      }
    }
  }
  draw_cursor(video, phase, colours, out);
}

RgbImage render_video(const VideoState& video, BlinkPhase phase) {
  RgbImage out;
  render_video(video, phase, out);
  return out;
}

}  // namespace pc
