// SPDX-License-Identifier: GPL-2.0-or-later
// platform/picture/render_output.cpp: the picture at the output's size: taps worked out once a
// size, cells kept as colour indices, only changed cells, scrolled rows and recoloured cells
// redrawn.
#include "platform/picture/render_output.h"

#include <algorithm>
#include <cstring>

namespace pc {
namespace {

constexpr uint8_t kMode80x60 = 0x26;
constexpr size_t kFontBytes = 256 * 32;
// Rows that must match shifted by one before a change is taken as a scroll.
constexpr int kScrollRows = 3;
// A cell key no cell has (keys use 28 bits): the cell is rasterized at the next draw.
constexpr uint32_t kNoKey = 0xFFFFFFFFu;

// Per byte of a glyph line, its eight columns as bytes of 0xFF (set) or 0, the first column in
// the lowest byte's place in memory.
constexpr uint64_t kEveryByte = 0x0101010101010101u;
constexpr std::array<uint64_t, 256> kBitBytes = [] {
  std::array<uint64_t, 256> table{};
  for (unsigned bits = 0; bits < 256; ++bits) {
    for (unsigned x = 0; x < 8; ++x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      const unsigned shift = 8 * (7 - x);
#else
      const unsigned shift = 8 * x;
#endif
      if (((bits >> (7 - x)) & 1u) != 0) table[bits] |= uint64_t{0xFF} << shift;
    }
  }
  return table;
}();

// Line-graphics characters carry their eighth column into the ninth, so boxes join up.
constexpr bool extends_ninth_column(uint8_t ch) { return ch >= 0xC0 && ch <= 0xDF; }

uint32_t pack(const OutputFormat& f, uint8_t r, uint8_t g, uint8_t b) {
  return static_cast<uint32_t>(r) << f.red_shift | static_cast<uint32_t>(g) << f.green_shift |
         static_cast<uint32_t>(b) << f.blue_shift | f.alpha_mask;
}

// q weighing weight/256 against p, all four bytes at once (two lanes of two bytes); without a
// shortcut for equal pixels (which come out unchanged anyway), so that four at once fit the
// compiler's vector instructions.
inline uint32_t blend_always(uint32_t p, uint32_t q, uint32_t keep, uint32_t weight) {
  constexpr uint32_t kHalf = 0x00800080u;  // rounds each lane to nearest
  const uint32_t even =
      (((p & 0x00FF00FFu) * keep + (q & 0x00FF00FFu) * weight + kHalf) >> 8) & 0x00FF00FFu;
  const uint32_t odd =
      ((((p >> 8) & 0x00FF00FFu) * keep + ((q >> 8) & 0x00FF00FFu) * weight + kHalf) >> 8) &
      0x00FF00FFu;
  return even | odd << 8;
}

// The same, for one pixel, where equal pixels are common enough to skip the arithmetic.
inline uint32_t blend(uint32_t p, uint32_t q, uint32_t weight) {
  if (p == q) return p;
  return blend_always(p, q, 256 - weight, weight);
}

void blend_rows(const uint32_t* upper, const uint32_t* lower, uint32_t weight, uint32_t* out,
                int count) {
  const uint32_t keep = 256 - weight;
  int i = 0;
#if defined(__SSE2__) || defined(__ARM_NEON)
  // Four pixels as sixteen bytes widened to 16-bit lanes (p keep + q weight + 128 stays below
  // 65,536): the same sums as blend_always, in the vector unit's own multiplies, which the
  // compiler does not find for the two-lane form at -O2.
  using Bytes = uint8_t __attribute__((vector_size(16)));
  using Lanes = uint16_t __attribute__((vector_size(32)));
  const auto keep16 = static_cast<uint16_t>(keep), weight16 = static_cast<uint16_t>(weight);
  for (; i + 4 <= count; i += 4) {
    Bytes p, q;
    std::memcpy(&p, upper + i, sizeof p);
    std::memcpy(&q, lower + i, sizeof q);
    const Lanes sum = __builtin_convertvector(p, Lanes) * keep16 +
                      __builtin_convertvector(q, Lanes) * weight16 + uint16_t{128};
    const Bytes blended = __builtin_convertvector(sum >> 8, Bytes);
    std::memcpy(out + i, &blended, sizeof blended);
  }
#else
  for (; i + 4 <= count; i += 4) {
    for (int j = 0; j < 4; ++j) out[i + j] = blend_always(upper[i + j], lower[i + j], keep, weight);
  }
#endif
  for (; i < count; ++i) out[i] = blend_always(upper[i], lower[i], keep, weight);
}

int area_of(const OutputRect& r) { return r.w * r.h; }

OutputRect bounds(const OutputRect& a, const OutputRect& b) {
  const int x = std::min(a.x, b.x), y = std::min(a.y, b.y);
  return {x, y, std::max(a.x + a.w, b.x + b.w) - x, std::max(a.y + a.h, b.y + b.h) - y};
}

}  // namespace

void OutputRenderer::set_output(int width, int height, const OutputPlacement& placement,
                                OutputFormat format) {
  if (width == out_w_ && height == out_h_ && placement == placement_ && format == format_) return;
  out_w_ = width;
  out_h_ = height;
  placement_ = placement;
  format_ = format;
  pic_w_ = 0;  // the taps are worked out again for the next picture
  whole_ = true;
}

// Output pixel x of size D shows prescaled position s = (x + 1/2) * P / D - 1/2, P = picture *
// prescale, between prescaled pixels floor(s) and the next, which lie in picture pixels a and b.
// Exact integer arithmetic, so that rows one text row apart get the same weights.
OutputRenderer::Axis OutputRenderer::make_axis(int picture_size, int prescale, int output_size) {
  Axis axis;
  axis.taps.resize(static_cast<size_t>(std::max(output_size, 0)));
  const int64_t p = static_cast<int64_t>(picture_size) * prescale;
  const int64_t d2 = 2 * static_cast<int64_t>(output_size);
  for (int x = 0; x < output_size; ++x) {
    const int64_t num = (2 * static_cast<int64_t>(x) + 1) * p - output_size;
    int64_t first = num < 0 ? 0 : num / d2;
    int64_t rest = num < 0 ? 0 : num % d2;
    if (first >= p - 1) {
      first = p - 1;
      rest = 0;
    }
    Tap& tap = axis.taps[static_cast<size_t>(x)];
    tap.a = static_cast<uint16_t>(first / prescale);
    tap.b = static_cast<uint16_t>((first + 1 < p ? first + 1 : first) / prescale);
    tap.weight = static_cast<uint16_t>(tap.a == tap.b ? 0 : (rest * 256 + d2 / 2) / d2);
    if (tap.weight == 256) tap.a = tap.b;
    if (tap.weight == 0 || tap.weight == 256) {
      tap.b = tap.a;
      tap.weight = 0;
    }
  }
  axis.weights.push_back(0);
  for (Tap& tap : axis.taps) {
    const auto at = std::find(axis.weights.begin(), axis.weights.end(), tap.weight);
    tap.slot = static_cast<uint16_t>(at - axis.weights.begin());
    if (at == axis.weights.end()) axis.weights.push_back(tap.weight);
  }
  // Both taps grow with x, so a sweep counts the outputs below each picture pixel.
  axis.first_reaching.resize(static_cast<size_t>(picture_size) + 1);
  axis.end_before.resize(static_cast<size_t>(picture_size) + 1);
  size_t below_b = 0, below_a = 0;
  for (int q = 0; q <= picture_size; ++q) {
    while (below_b < axis.taps.size() && axis.taps[below_b].b < q) ++below_b;
    while (below_a < axis.taps.size() && axis.taps[below_a].a < q) ++below_a;
    axis.first_reaching[static_cast<size_t>(q)] = static_cast<int>(below_b);
    axis.end_before[static_cast<size_t>(q)] = static_cast<int>(below_a);
  }
  return axis;
}

// Takes the picture's mode and font; true when they differ from the last picture's.
bool OutputRenderer::take_picture(const VideoState& video) {
  const int cell_w = video.mode == kMode80x60 ? 8 : 9;
  const bool same_shape = video.mode == mode_ && video.rows == rows_ &&
                          video.glyph_height == glyph_height_ && cell_w == cell_w_ && pic_w_ != 0;
  if (same_shape && std::memcmp(video.font.data(), font_.data(), kFontBytes) == 0) return false;
  if (!same_shape) {
    mode_ = video.mode;
    rows_ = video.rows;
    glyph_height_ = video.glyph_height;
    cell_w_ = cell_w;
    pic_w_ = kColumns * cell_w;
    pic_h_ = rows_ * glyph_height_;
    const size_t cells = static_cast<size_t>(rows_) * kColumns;
    keys_.assign(cells, 0);
    new_keys_.assign(cells, 0);
    colours_used_.assign(cells, 0);
    dirty_.assign(cells, 0);
    indices_.assign(static_cast<size_t>(pic_w_) * pic_h_, 0);
    row_slots_.resize(static_cast<size_t>(rows_));
    for (int r = 0; r < rows_; ++r) row_slots_[static_cast<size_t>(r)] = r;
    const OutputRect& d = placement_.dest;
    x_axis_ = make_axis(pic_w_, placement_.prescale_x, d.w);
    y_axis_ = make_axis(pic_h_, placement_.prescale_y, d.h);
    blends_valid_ = false;
    const size_t width = static_cast<size_t>(std::max(d.w, 0));
    for (std::vector<uint32_t>& line : line_cache_) line.assign(width, 0);
    pairs_.assign(static_cast<size_t>(pic_h_) * width, 0);
    pairs_valid_.assign(static_cast<size_t>(pic_h_), 0);
    x_table_.resize(width);
    for (size_t x = 0; x < width; ++x)
      x_table_[x] = static_cast<uint16_t>(x_axis_.taps[x].slot * 256);
  }
  std::memcpy(font_.data(), video.font.data(), kFontBytes);
  return true;
}

std::array<uint32_t, 16> OutputRenderer::text_palette(const VideoState& video) const {
  std::array<uint32_t, 256> dac{};
  for (size_t i = 0; i < dac.size(); ++i) {
    dac[i] = pack(format_, widen_dac(video.dac[i][0]), widen_dac(video.dac[i][1]),
                  widen_dac(video.dac[i][2]));
  }
  std::array<uint32_t, 16> out{};
  for (size_t c = 0; c < out.size(); ++c) out[c] = dac[kTextColourDacEntry[c] & video.pixel_mask];
  return out;
}

// Character, attribute, whether the blink hides the glyph, and the cursor's lines where it is
// drawn: everything a cell's pixels depend on besides the palette.
uint32_t OutputRenderer::cell_key(const VideoState& video, BlinkPhase phase, int cell) const {
  const uint8_t ch = video.cells[static_cast<size_t>(cell) * 2];
  const uint8_t attr = video.cells[static_cast<size_t>(cell) * 2 + 1];
  uint32_t key = ch | static_cast<uint32_t>(attr) << 8;
  if ((attr & 0x80) != 0 && !phase.characters_on) key |= 1u << 16;
  const int cursor = (video.cursor_row - 1) * kColumns + video.cursor_col - 1;
  if (cell == cursor && video.cursor_visible && phase.cursor_on &&
      (video.cursor_start & 0x20) == 0 && video.cursor_col >= 1 && video.cursor_col <= kColumns &&
      video.cursor_row >= 1 && video.cursor_row <= rows_) {
    const int first = video.cursor_start & 0x1F;
    const int last = std::min(video.cursor_end & 0x1F, glyph_height_ - 1);
    if (first <= last)
      key |= 1u << 17 | static_cast<uint32_t>(first) << 18 | static_cast<uint32_t>(last) << 23;
  }
  return key;
}

// Every cell's key into new_keys_: character, attribute and blink in one pass, then the
// cursor's cell on its own (what cell_key gives each).
void OutputRenderer::cell_keys(const VideoState& video, BlinkPhase phase) {
  const uint32_t hidden = phase.characters_on ? 0 : 1u << 16;
  const size_t cells = new_keys_.size();
  const uint8_t* bytes = video.cells.data();
  for (size_t c = 0; c < cells; ++c) {
    const uint32_t attr = bytes[c * 2 + 1];
    new_keys_[c] = bytes[c * 2] | attr << 8 | ((attr & 0x80) != 0 ? hidden : 0);
  }
  const int cursor = (video.cursor_row - 1) * kColumns + video.cursor_col - 1;
  if (cursor >= 0 && static_cast<size_t>(cursor) < cells)
    new_keys_[static_cast<size_t>(cursor)] = cell_key(video, phase, cursor);
}

void OutputRenderer::rasterize_cell(const VideoState& video, BlinkPhase phase, int cell) {
  const uint32_t key = cell_key(video, phase, cell);
  const uint8_t ch = key & 0xFF;
  const uint8_t attr = (key >> 8) & 0xFF;
  const uint8_t fg = attr & 0x0F;
  const uint8_t bg = (attr >> 4) & 0x07;
  const unsigned glyph_mask = (key & 1u << 16) != 0 ? 0x00 : 0xFF;
  const bool cursor = (key & 1u << 17) != 0;
  const int cursor_first = static_cast<int>((key >> 18) & 0x1F),
            cursor_last = static_cast<int>((key >> 23) & 0x1F);
  const unsigned ninth = cell_w_ == 9 && extends_ninth_column(ch) ? 1 : 0;
  const unsigned all = (1u << cell_w_) - 1;
  const uint8_t* glyph = &video.font[static_cast<size_t>(ch) * 32];
  const int row = cell / kColumns, col = cell % kColumns;
  const uint64_t fg8 = fg * kEveryByte, bg8 = bg * kEveryByte;
  uint16_t used = 0;
  for (int line = 0; line < glyph_height_; ++line) {
    const unsigned bits8 = glyph[line] & glyph_mask;
    unsigned bits = cell_w_ == 9 ? (bits8 << 1) | (bits8 & ninth) : bits8;
    if (cursor && line >= cursor_first && line <= cursor_last) bits = all;
    if (bits != 0) used |= static_cast<uint16_t>(1u << fg);
    if (bits != all) used |= static_cast<uint16_t>(1u << bg);
    uint8_t* out = line_indices(row * glyph_height_ + line) + col * cell_w_;
    // The first eight columns at once; a ninth from the lowest bit.
    const uint64_t mask = kBitBytes[(bits >> (cell_w_ - 8)) & 0xFF];
    const uint64_t eight = (fg8 & mask) | (bg8 & ~mask);
    std::memcpy(out, &eight, sizeof eight);
    if (cell_w_ == 9) out[8] = (bits & 1u) != 0 ? fg : bg;
  }
  colours_used_[static_cast<size_t>(cell)] = used;
  std::fill_n(
      &pairs_valid_[static_cast<size_t>(row_slots_[static_cast<size_t>(row)]) * glyph_height_],
      glyph_height_, 0);
}

// Rows [first, end) show what rows [first + shift, end + shift) showed: the indices, keys and
// colours move with them. An output row that takes only from moved rows, with the taps its
// source row had, shows what that row showed and is moved; the few at the ends, which blend
// with rows that stayed, are left in edge_lines_ to be drawn once the changed cells are in.
// Only where a text row is a whole number of output rows.
bool OutputRenderer::scroll_rows(int first, int end, int shift, OutputBuffer out) {
  const OutputRect& d = placement_.dest;
  if (d.h % rows_ != 0 || d.w <= 0) return false;
  const int row_h = d.h / rows_;
  // The rows' indices stay where they are: rows [first, end) take the slots of the rows they
  // show, and the row left over (next to them) the slot of the row that went, to be drawn anew.
  const auto slots = row_slots_.begin();
  const int left_over = shift > 0 ? end : first + shift;
  if (shift > 0) {
    std::rotate(slots + first, slots + first + shift, slots + end + shift);
  } else {
    std::rotate(slots + first + shift, slots + end + shift, slots + end);
  }
  std::memmove(&keys_[static_cast<size_t>(first) * kColumns],
               &keys_[static_cast<size_t>(first + shift) * kColumns],
               static_cast<size_t>(end - first) * kColumns * sizeof(uint32_t));
  std::fill_n(&keys_[static_cast<size_t>(left_over) * kColumns], kColumns, kNoKey);
  std::memmove(&colours_used_[static_cast<size_t>(first) * kColumns],
               &colours_used_[static_cast<size_t>(first + shift) * kColumns],
               static_cast<size_t>(end - first) * kColumns * sizeof(uint16_t));
  const int lo = first * glyph_height_, hi = end * glyph_height_, by = shift * glyph_height_;
  const int y_first = y_axis_.first_reaching[static_cast<size_t>(lo)];
  const int y_end = y_axis_.end_before[static_cast<size_t>(hi)];
  auto movable = [&](int y) {
    const int from = y + shift * row_h;
    if (from < 0 || from >= d.h) return false;
    const Tap& t = y_axis_.taps[static_cast<size_t>(y)];
    const Tap& s = y_axis_.taps[static_cast<size_t>(from)];
    return t.a >= lo && t.b < hi && s.a == t.a + by && s.b == t.b + by && s.weight == t.weight;
  };
  int band_first = y_end, band_end = y_first;
  for (int y = y_first; y < y_end; ++y) {
    if (!movable(y)) continue;
    band_first = std::min(band_first, y);
    band_end = y + 1;
  }
  if (band_first < band_end) {
    const int lines = band_end - band_first;
    const int to = d.y + band_first;
    const int from = to + shift * row_h;
    if (moves_outside_) {
      moves_.push_back({{d.x, from, d.w, lines}, to});
    } else {
      const size_t bytes = static_cast<size_t>(d.w) * sizeof(uint32_t);
      for (int i = 0; i < lines; ++i) {
        const int line = shift > 0 ? i : lines - 1 - i;
        std::memcpy(out.pixels + static_cast<ptrdiff_t>(to + line) * out.pitch_pixels + d.x,
                    out.pixels + static_cast<ptrdiff_t>(from + line) * out.pitch_pixels + d.x,
                    bytes);
      }
      add_rect({d.x, to, d.w, lines});
    }
  }
  for (int y = y_first; y < y_end;) {
    if (movable(y)) {
      ++y;
      continue;
    }
    int run_end = y + 1;
    while (run_end < y_end && !movable(run_end)) ++run_end;
    edge_lines_.push_back({y, run_end});
    y = run_end;
  }
  return true;
}

// Output rows [first, end) of the picture's rectangle, across its width.
void OutputRenderer::draw_lines(int first, int end, OutputBuffer out) {
  const OutputRect& d = placement_.dest;
  const OutputRect area{d.x, d.y + first, d.w, end - first};
  draw_area(area, out);
  add_rect(area);
}

// The longest run of rows that show the last picture's rows one higher or one lower.
void OutputRenderer::find_scroll(OutputBuffer out) {
  auto row_is = [&](int now, int before) {
    return std::memcmp(&new_keys_[static_cast<size_t>(now) * kColumns],
                       &keys_[static_cast<size_t>(before) * kColumns],
                       kColumns * sizeof(uint32_t)) == 0;
  };
  int best_first = 0, best_end = 0, best_shift = 0, best_changed = 0;
  for (const int shift : {1, -1}) {
    int first = -1, changed = 0;
    for (int r = 0; r <= rows_; ++r) {
      if (r < rows_ && r + shift >= 0 && r + shift < rows_ && row_is(r, r + shift)) {
        if (first < 0) first = r;
        changed += row_is(r, r) ? 0 : 1;
        continue;
      }
      if (changed > best_changed) {
        best_first = first;
        best_end = r;
        best_shift = shift;
        best_changed = changed;
      }
      first = -1;
      changed = 0;
    }
  }
  if (best_changed >= kScrollRows) scroll_rows(best_first, best_end, best_shift, out);
}

void OutputRenderer::mark_recoloured(uint16_t changed_colours) {
  if (changed_colours == 0) return;
  for (size_t c = 0; c < colours_used_.size(); ++c) {
    if ((colours_used_[c] & changed_colours) != 0) dirty_[c] = 1;
  }
}

// The dirty cells of a row: one span from the first to the last where they are most of it (a
// fade), so that each picture line is blended once; else each run of them.
void OutputRenderer::draw_row(int row, OutputBuffer out) {
  const uint8_t* dirty = &dirty_[static_cast<size_t>(row) * kColumns];
  const uint8_t* first = std::find(dirty, dirty + kColumns, 1);
  if (first == dirty + kColumns) return;
  const uint8_t* last = dirty + kColumns;
  while (*(last - 1) == 0) --last;
  if (std::count(first, last, 1) * 2 >= last - first) {
    draw_span(row, static_cast<int>(first - dirty), static_cast<int>(last - dirty), out);
    return;
  }
  for (const uint8_t* col = first; col < last;) {
    const uint8_t* end = std::find(col, last, 0);
    draw_span(row, static_cast<int>(col - dirty), static_cast<int>(end - dirty), out);
    col = std::find(end, last, 1);
  }
}

// The output pixels that take anything from cells [first_col, end_col) of a row.
void OutputRenderer::draw_span(int row, int first_col, int end_col, OutputBuffer out) {
  const OutputRect& d = placement_.dest;
  const int x0 = x_axis_.first_reaching[static_cast<size_t>(first_col * cell_w_)];
  const int x1 = x_axis_.end_before[static_cast<size_t>(end_col * cell_w_)];
  const int y0 = y_axis_.first_reaching[static_cast<size_t>(row * glyph_height_)];
  const int y1 = y_axis_.end_before[static_cast<size_t>((row + 1) * glyph_height_)];
  if (x1 <= x0 || y1 <= y0) return;
  const OutputRect area{d.x + x0, d.y + y0, x1 - x0, y1 - y0};
  draw_area(area, out);
  add_rect(area);
}

// Per x slot, every pair of text colours blended: a row is then looked up, not computed.
void OutputRenderer::make_blends() {
  x_blends_.resize(x_axis_.weights.size() * 256);
  for (size_t slot = 0; slot < x_axis_.weights.size(); ++slot) {
    uint32_t* table = &x_blends_[slot * 256];
    for (size_t a = 0; a < 16; ++a) {
      for (size_t b = 0; b < 16; ++b)
        table[a * 16 + b] = blend(palette_[a], palette_[b], x_axis_.weights[slot]);
    }
  }
  blends_valid_ = true;
}

// Per output column of the picture's rectangle, the text colours of its two taps on picture line
// `line` (16 a + b): worked out again only after a cell of the line was rasterized, so that a
// recolouring only looks colours up.
const uint8_t* OutputRenderer::line_pairs(int line) {
  const size_t stored =
      static_cast<size_t>(row_slots_[static_cast<size_t>(line / glyph_height_)]) * glyph_height_ +
      static_cast<size_t>(line % glyph_height_);
  uint8_t* pairs = &pairs_[stored * x_table_.size()];
  if (pairs_valid_[stored] != 0) return pairs;
  const uint8_t* pixels = line_indices(line);
  // In locals: a byte stored may alias any member, which the loop would then read again.
  const Tap* taps = x_axis_.taps.data();
  const size_t width = x_table_.size();
  for (size_t x = 0; x < width; ++x) {
    pairs[x] = static_cast<uint8_t>(pixels[taps[x].a] * 16u + pixels[taps[x].b]);
  }
  pairs_valid_[stored] = 1;
  return pairs;
}

// Picture line `line` blended along x for the area's columns [first_x, first_x + count) of the
// picture's rectangle; computed once while it stays among the two cached, keeping line `keep`.
const uint32_t* OutputRenderer::blended_line(int line, int keep, int first_x, int count) {
  for (size_t k = 0; k < 2; ++k) {
    if (cached_line_[k] == line) return line_cache_[k].data();
  }
  const size_t k = cached_line_[0] == keep ? 1 : 0;
  cached_line_[k] = line;
  uint32_t* row = line_cache_[k].data();
  const uint8_t* pairs = line_pairs(line) + first_x;
  const uint16_t* table = &x_table_[static_cast<size_t>(first_x)];
  for (int i = 0; i < count; ++i) row[i] = x_blends_[table[i] + pairs[i]];
  return row;
}

void OutputRenderer::draw_area(const OutputRect& area, OutputBuffer out) {
  const OutputRect& d = placement_.dest;
  if (!blends_valid_) make_blends();
  cached_line_ = {-1, -1};
  const int first_x = area.x - d.x;
  const size_t bytes = static_cast<size_t>(area.w) * sizeof(uint32_t);
  // The picture columns the area takes from: two lines the same there blend to either.
  const int column = x_axis_.taps[static_cast<size_t>(first_x)].a;
  const size_t columns =
      static_cast<size_t>(x_axis_.taps[static_cast<size_t>(first_x + area.w - 1)].b - column + 1);
  auto same_lines = [&](int a, int b) {
    return std::memcmp(line_indices(a) + column, line_indices(b) + column, columns) == 0;
  };
  for (int y = area.y; y < area.y + area.h; ++y) {
    const Tap& ty = y_axis_.taps[static_cast<size_t>(y - d.y)];
    uint32_t* p = out.pixels + static_cast<ptrdiff_t>(y) * out.pitch_pixels + area.x;
    const uint32_t* upper = blended_line(ty.a, ty.b, first_x, area.w);
    if (ty.weight == 0 || same_lines(ty.a, ty.b)) {
      std::memcpy(p, upper, bytes);
      continue;
    }
    const uint32_t* lower = blended_line(ty.b, ty.a, first_x, area.w);
    blend_rows(upper, lower, ty.weight, p, area.w);
  }
}

// Rectangles come in row order; one that meets the last and fills most of their bounds joins it,
// or only one that fills them all where the buffer is right only inside the rectangles.
void OutputRenderer::add_rect(const OutputRect& rect) {
  if (!rects_.empty()) {
    OutputRect& last = rects_.back();
    const OutputRect both = bounds(last, rect);
    const bool exact =
        (rect.x == last.x && rect.w == last.w && rect.y >= last.y && rect.y <= last.y + last.h) ||
        (rect.y == last.y && rect.h == last.h && rect.x >= last.x && rect.x <= last.x + last.w);
    const bool mostly =
        rect.y <= last.y + last.h && area_of(both) * 4 <= (area_of(last) + area_of(rect)) * 5;
    if (exact || (mostly && !moves_outside_)) {
      last = both;
      return;
    }
  }
  rects_.push_back(rect);
}

void OutputRenderer::clear_output(OutputBuffer out) {
  const uint32_t black = pack(format_, 0, 0, 0);
  for (int y = 0; y < out.height; ++y)
    std::fill_n(out.pixels + static_cast<ptrdiff_t>(y) * out.pitch_pixels, out.width, black);
}

const std::vector<OutputRect>& OutputRenderer::draw(const VideoState& video, BlinkPhase phase,
                                                    OutputBuffer out) {
  rects_.clear();
  moves_.clear();
  if (take_picture(video)) whole_ = true;
  const int cells = rows_ * kColumns;
  cell_keys(video, phase);
  const std::array<uint32_t, 16> palette = text_palette(video);
  const OutputRect& d = placement_.dest;
  if (whole_) {
    whole_ = false;
    for (int c = 0; c < cells; ++c) rasterize_cell(video, phase, c);
    keys_ = new_keys_;
    palette_ = palette;
    blends_valid_ = false;
    clear_output(out);
    if (d.w > 0 && d.h > 0) draw_area(d, out);
    rects_.push_back({0, 0, out.width, out.height});
    return rects_;
  }
  std::fill(dirty_.begin(), dirty_.end(), 0);
  edge_lines_.clear();
  find_scroll(out);
  for (int c = 0; c < cells; ++c) {
    if (new_keys_[static_cast<size_t>(c)] == keys_[static_cast<size_t>(c)]) continue;
    rasterize_cell(video, phase, c);
    dirty_[static_cast<size_t>(c)] = 1;
  }
  uint16_t recoloured = 0;
  for (size_t i = 0; i < palette.size(); ++i) {
    if (palette[i] != palette_[i]) recoloured = static_cast<uint16_t>(recoloured | 1u << i);
  }
  mark_recoloured(recoloured);
  palette_ = palette;
  if (recoloured != 0) blends_valid_ = false;
  keys_.swap(new_keys_);
  for (const auto& [first, end] : edge_lines_) draw_lines(first, end, out);
  for (int row = 0; row < rows_; ++row) draw_row(row, out);
  return rects_;
}

}  // namespace pc
