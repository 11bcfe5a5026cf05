// SPDX-License-Identifier: GPL-2.0-or-later
// platform/picture/render_output.h: the adapter's picture drawn straight at an output's size and
// pixel format, redrawing only what changed since the last picture.
//
// The picture is enlarged as a two-step scaler would: first by whole numbers with hard pixel
// edges, then bilinearly to the exact size, so that every output pixel is one picture pixel or
// a blend of at most four neighbours at a pixel edge. The taps and weights of that enlargement
// are worked out once for an output size; the cells are kept as text-colour indices at the
// picture's own size, and the DAC is applied last through a lookup, so a palette change
// recolours the pixels of the colours that changed and rasterizes no glyph again.
#pragma once

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/picture/render.h"

namespace pc {

struct OutputRect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const OutputRect&) const = default;
};

// Where the picture goes in the output, and the whole-number enlargement of the first step.
struct OutputPlacement {
  OutputRect dest;
  int prescale_x = 1;
  int prescale_y = 1;
  bool operator==(const OutputPlacement&) const = default;
};

// A four-byte pixel: where red, green and blue sit, and the bits always set (an opaque alpha).
struct OutputFormat {
  int red_shift = 16;
  int green_shift = 8;
  int blue_shift = 0;
  uint32_t alpha_mask = 0;
  bool operator==(const OutputFormat&) const = default;
};

// A band of output rows shown again higher or lower: the pixels of `from` go to row to_y.
struct OutputMove {
  OutputRect from;
  int to_y = 0;
  bool operator==(const OutputMove&) const = default;
};

// The presented buffer: width x height pixels, pitch_pixels apart from row to row.
struct OutputBuffer {
  uint32_t* pixels = nullptr;
  int pitch_pixels = 0;
  int width = 0;
  int height = 0;
};

class OutputRenderer {
 public:
  // The output's size, the picture's place in it and its pixel format; a change makes the next
  // draw a whole one (the black around the picture included).
  void set_output(int width, int height, const OutputPlacement& placement, OutputFormat format);
  // The buffer's contents were lost: the next draw is a whole one.
  void invalidate() { whole_ = true; }
  // Whether a scroll is left to the caller: reported by moves() to be made on what is shown,
  // before the rectangles are, and not made in the buffer. The buffer is then right only inside
  // each draw's rectangles, so showing any more of it takes an invalidate() first.
  void set_moves_outside(bool on) {
    if (on != moves_outside_) whole_ = true;
    moves_outside_ = on;
  }
  // The last draw's moves, to be made in order before its rectangles are shown; only when moves
  // are left to the caller.
  const std::vector<OutputMove>& moves() const { return moves_; }
  // Brings out up to the picture of video at this blink phase; the rectangles of out that
  // changed, none when nothing did. out must have the size given to set_output.
  const std::vector<OutputRect>& draw(const VideoState& video, BlinkPhase phase, OutputBuffer out);

 private:
  // One output column's or row's source: picture pixels a and b, b weighing weight/256; slot
  // numbers the axis's distinct weights.
  struct Tap {
    uint16_t a = 0;
    uint16_t b = 0;
    uint16_t weight = 0;
    uint16_t slot = 0;
  };
  struct Axis {
    std::vector<Tap> taps;            // one per output pixel of the picture's rectangle
    std::vector<uint16_t> weights;    // per slot; slot 0 weighs 0
    std::vector<int> first_reaching;  // per picture pixel p: the first output pixel with b >= p
    std::vector<int> end_before;  // per picture pixel p: one past the last output pixel with a < p
  };
  static Axis make_axis(int picture_size, int prescale, int output_size);
  bool take_picture(const VideoState& video);
  std::array<uint32_t, 16> text_palette(const VideoState& video) const;
  uint32_t cell_key(const VideoState& video, BlinkPhase phase, int cell) const;
  void cell_keys(const VideoState& video, BlinkPhase phase);
  void rasterize_cell(const VideoState& video, BlinkPhase phase, int cell);
  bool scroll_rows(int first, int end, int shift, OutputBuffer out);
  void find_scroll(OutputBuffer out);
  void mark_recoloured(uint16_t changed_colours);
  void draw_row(int row, OutputBuffer out);
  void draw_span(int row, int first_col, int end_col, OutputBuffer out);
  void draw_lines(int first, int end, OutputBuffer out);
  void draw_area(const OutputRect& area, OutputBuffer out);
  const uint8_t* line_pairs(int line);
  const uint32_t* blended_line(int line, int keep, int first_x, int count);
  void make_blends();
  void add_rect(const OutputRect& rect);
  void clear_output(OutputBuffer out);

  int out_w_ = 0, out_h_ = 0;
  OutputPlacement placement_;
  OutputFormat format_;
  bool whole_ = true;
  bool moves_outside_ = false;

  // The picture as drawn last.
  uint8_t mode_ = 0;
  int rows_ = 0, glyph_height_ = 0, cell_w_ = 0, pic_w_ = 0, pic_h_ = 0;
  std::array<uint8_t, 256 * 32> font_{};
  std::vector<uint32_t> keys_;          // per cell: what its pixels depend on but the palette
  std::vector<uint16_t> colours_used_;  // per cell: a bit for each text colour it shows
  std::vector<uint8_t> indices_;        // per picture pixel: its text colour, text row by row
  std::vector<int> row_slots_;          // per text row: where its pixels are in indices_
  uint8_t* line_indices(int line) {
    const int row = line / glyph_height_;
    return &indices_[(static_cast<size_t>(row_slots_[static_cast<size_t>(row)]) * glyph_height_ +
                      line % glyph_height_) *
                     pic_w_];
  }
  std::array<uint32_t, 16> palette_{};
  Axis x_axis_, y_axis_;

  std::vector<uint32_t> new_keys_;
  std::vector<uint8_t> dirty_;  // per cell of this draw
  std::vector<OutputRect> rects_;
  std::vector<OutputMove> moves_;
  std::vector<std::pair<int, int>> edge_lines_;  // output rows [first, end) a scroll left to draw

  // Per x slot and pair of text colours (16 a + b): the two colours blended at that weight.
  std::vector<uint32_t> x_blends_;
  bool blends_valid_ = false;
  // Two picture lines blended along x for the area being drawn, and which lines they are.
  std::array<std::vector<uint32_t>, 2> line_cache_;
  // Per picture line (stored as indices_ are) and output column: its two taps' colours.
  std::vector<uint8_t> pairs_;
  std::vector<uint8_t> pairs_valid_;  // per stored picture line
  std::vector<uint16_t> x_table_;     // per output column: its x slot's first entry in x_blends_
  std::array<int, 2> cached_line_{-1, -1};
};

}  // namespace pc
