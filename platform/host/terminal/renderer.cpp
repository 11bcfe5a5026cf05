// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/renderer.cpp: the cell diff and its emitter.
#include "platform/host/terminal/renderer.h"

#include <algorithm>

#include "platform/host/terminal/scroll_detect.h"
#include "platform/machine/machine.h"

namespace pc::terminal {
namespace {

constexpr uint16_t kBlank = kBlankGlyph;
constexpr uint16_t kFullBlock = kFullBlockGlyph;
constexpr int kMaxScroll = 12;
// The terminal's current SGR colour when not known; kNoColour is the terminal's default.
constexpr uint32_t kUnsetColour = 0xFFFFFFFE;

void append_number(std::string& out, int n) { out += std::to_string(n); }

uint64_t cell_hash(const TermCell& c) {
  const uint64_t fg = c.glyph == kBlank ? 0 : c.fg;
  const uint64_t bg = c.glyph == kFullBlock ? 0 : c.bg;
  return (uint64_t{c.glyph} << 48) ^ (fg << 24) ^ bg ^ (bg << 53);
}

constexpr char kHex[] = "0123456789abcdef";

std::string hex2(uint8_t v) { return {kHex[v >> 4], kHex[v & 15]}; }
std::string hex4(uint16_t v) {
  return hex2(static_cast<uint8_t>(v >> 8)) + hex2(static_cast<uint8_t>(v & 0xFF));
}

// The hash of a row whose terminal contents are not known: never a real row's hash, and
// different for each row, so that such a row is always painted.
uint64_t unknown_row_hash(int r) { return 0x9e3779b97f4a7c15ULL * static_cast<uint64_t>(r + 1); }

int digits(int n) { return n < 10 ? 1 : (n < 100 ? 2 : 3); }

// CSI n X, with n left out when it is 1.
void relative(std::string& out, int n, char final_byte) {
  out += "\x1b[";
  if (n != 1) append_number(out, n);
  out += final_byte;
}
int relative_cost(int n) { return 3 + (n == 1 ? 0 : digits(n)); }

// The DECSCUSR shape of the adapter's cursor (always blinking): a block where it covers half
// the cell or more, else an underline; nothing where the adapter draws none.
std::optional<int> cursor_style_of(const VideoState& video) {
  const int first = video.cursor_start & 0x1F;
  const int last = std::min(video.cursor_end & 0x1F, video.glyph_height - 1);
  if ((video.cursor_start & 0x20) != 0 || first > last) return std::nullopt;
  return (last - first + 1) * 2 >= video.glyph_height ? 1 : 3;
}

}  // namespace

Renderer::Renderer(const RenderOptions& options)
    : options_(options),
      chosen_colour_(options.colour),
      glyphs_(options.charset),
      standing_(options.standing, options.charset) {}

void Renderer::resize(int cols, int rows) {
  term_cols_ = std::max(cols, 1);
  term_rows_ = std::max(rows, 1);
  invalidate();
}

void Renderer::invalidate() {
  need_clear_ = true;
  frame_rows_ = 0;
}

void Renderer::forget_terminal() {
  options_.colour = chosen_colour_;
  invalidate();
  model_.cursor_shown.reset();
  model_.cursor_style.reset();
  sent_palette_ = {};
  palette_touched_ = false;
  resize_asked_rows_ = 0;
}

// The standing picture's bytes, as kept after the last frame, in the frame's own wrapping; the
// model then knows nothing of the cells, so that a later frame in mode paints them all.
void Renderer::repaint_in(ColourMode mode, const VideoState& video, std::string& out) {
  standing_.set_mode(mode);
  standing_.update(video, text_colours(video), view_top_, vis_rows_, vis_cols_);
  options_.colour = mode;
  wrap_frame(standing_.bytes(), true, out);
  std::fill(model_.cells.begin(), model_.cells.end(), TermCell{});
  // Colours no cell has: the first cell sets its own.
  model_.fg = model_.bg = kUnsetColour;
  model_.row = model_.col = -1;
  hashes_valid_ = false;
}

void Renderer::build_target(const VideoState& video, const std::array<Rgb8, 16>& colours) {
  target_.resize(static_cast<size_t>(vis_rows_) * vis_cols_);  // every cell is written below
  const std::array<uint32_t, 16> values = colour_values(options_.colour, colours);
  for (int r = 0; r < vis_rows_; ++r) {
    const uint8_t* cells = video.cells.data() + static_cast<size_t>(view_top_ + r) * kColumns * 2;
    TermCell* row = target_.data() + static_cast<size_t>(r) * vis_cols_;
    for (int c = 0; c < vis_cols_; ++c)
      row[c] = term_cell(cells[2 * c], cells[2 * c + 1], values, options_.colour);
  }
}

void Renderer::emit_palette(const std::array<Rgb8, 16>& colours, std::string& out) {
  std::string body;
  for (int c = 0; c < 16; ++c) {
    const int index = ansi_index(c);
    if (sent_palette_[index] && *sent_palette_[index] == colours[c]) continue;
    sent_palette_[index] = colours[c];
    const Rgb8 v = colours[c];
    if (options_.colour == ColourMode::LinuxPalette) {
      out += "\x1b]P";
      out += kHex[index];
      out += hex2(v.r) + hex2(v.g) + hex2(v.b);
    } else {
      body += ';';
      append_number(body, index);
      body += ";rgb:" + hex2(v.r) + '/' + hex2(v.g) + '/' + hex2(v.b);
    }
    palette_touched_ = true;
  }
  if (!body.empty()) out += "\x1b]4" + body + "\x1b\\";
}

void Renderer::move_to(Model& m, int row, int col, std::string& out) const {
  if (m.row == row && m.col == col) return;
  // Absolute: CSI row ; col H, shortest forms for column 1 and home.
  int best =
      3 + (row == 0 && col == 0 ? 0 : digits(row + 1) + (col == 0 ? 0 : 1 + digits(col + 1)));
  enum class How { Absolute, Relative, Through } how = How::Absolute;
  std::string rel;
  if (m.row >= 0) {
    if (m.row != row) relative(rel, std::abs(row - m.row), row > m.row ? 'B' : 'A');
    if (m.col < 0 || (col == 0 && m.col != 0)) {
      rel += '\r';
      if (col > 0) relative(rel, col, 'C');
    } else if (col > m.col) {
      const int forward = relative_cost(col - m.col);
      const int from_start = 1 + (col > 0 ? relative_cost(col) : 0);
      if (from_start < forward) {
        rel += '\r';
        relative(rel, col, 'C');
      } else {
        relative(rel, col - m.col, 'C');
      }
    } else if (col < m.col) {
      const int back = relative_cost(m.col - col);
      const int from_start = 1 + (col > 0 ? relative_cost(col) : 0);
      if (from_start < back) {
        rel += '\r';
        if (col > 0) relative(rel, col, 'C');
      } else {
        relative(rel, m.col - col, 'D');
      }
    }
    if (static_cast<int>(rel.size()) < best) {
      best = static_cast<int>(rel.size());
      how = How::Relative;
    }
    // Writing the cells in between again, when they are right and in the current colours.
    if (m.row == row && m.col >= 0 && col > m.col && col - m.col <= 4) {
      int cost = 0;
      bool ok = true;
      for (int c = m.col; c < col && ok; ++c) {
        const TermCell& cell = m.cells[static_cast<size_t>(row) * vis_cols_ + c];
        ok = cell.glyph != TermCell::kUnknown && (cell.glyph == kBlank || cell.fg == m.fg) &&
             (cell.glyph == kFullBlock || cell.bg == m.bg);
        cost += static_cast<int>(glyphs_[static_cast<uint8_t>(cell.glyph)].size());
      }
      if (ok && cost < best) how = How::Through;
    }
  }
  switch (how) {
    case How::Absolute:
      out += "\x1b[";
      if (row != 0 || col != 0) append_number(out, row + 1);
      if (col != 0) {
        out += ';';
        append_number(out, col + 1);
      }
      out += 'H';
      break;
    case How::Relative: out += rel; break;
    case How::Through:
      for (int c = m.col; c < col; ++c) {
        TermCell& cell = m.cells[static_cast<size_t>(row) * vis_cols_ + c];
        out += glyphs_[static_cast<uint8_t>(cell.glyph)];
        cell.fg = m.fg;
        cell.bg = m.bg;
      }
      break;
  }
  m.row = row;
  m.col = col;
}

void Renderer::set_colours(Model& m, const TermCell& want, std::string& out) const {
  const bool need_fg = want.glyph != kBlank && m.fg != want.fg;
  const bool need_bg = want.glyph != kFullBlock && m.bg != want.bg;
  if (!need_fg && !need_bg) return;
  out += "\x1b[";
  if (need_fg) {
    append_sgr_colour(out, options_.colour, '3', want.fg);
    m.fg = want.fg;
    if (need_bg) out += ';';
  }
  if (need_bg) {
    append_sgr_colour(out, options_.colour, '4', want.bg);
    m.bg = want.bg;
  }
  out += 'm';
}

void Renderer::emit_row(Model& m, int r, std::string& out) const {
  for (int c = 0; c < vis_cols_; ++c) {
    const size_t at = static_cast<size_t>(r) * vis_cols_ + c;
    const TermCell& want = target_[at];
    if (looks_same(m.cells[at], want)) continue;
    move_to(m, r, c, out);
    set_colours(m, want, out);
    out += glyphs_[static_cast<uint8_t>(want.glyph)];
    m.cells[at] = {want.glyph, m.fg, m.bg};
    // In the terminal's last column the cursor waits to wrap: its column is unknown.
    m.col = c + 1 < term_cols_ ? c + 1 : -1;
  }
}

// Text that moved sideways within a row (a marquee) goes by deleting or inserting characters
// (DCH, ICH) at its first changed column, when that beats writing the row's changes.
bool Renderer::emit_row_shifted(Model& m, int r, std::string& out) const {
  const size_t row_at = static_cast<size_t>(r) * vis_cols_;
  int changed = 0, first = -1;
  for (int c = 0; c < vis_cols_; ++c) {
    if (!looks_same(m.cells[row_at + c], target_[row_at + c])) {
      ++changed;
      if (first < 0) first = c;
    }
  }
  if (changed == 0) return true;  // nothing to send on this row
  if (changed < 8) return false;
  int best_shift = 0, best_gain = 6;
  for (int k : {1, 2, -1, -2}) {
    int gain = 0;
    for (int c = first; c < vis_cols_; ++c) {
      const int source = c + k;
      if (source < first || source >= vis_cols_) continue;
      const bool now = looks_same(m.cells[row_at + c], target_[row_at + c]);
      const bool after = looks_same(m.cells[row_at + source], target_[row_at + c]);
      gain += (after && !now) - (now && !after);
    }
    if (gain > best_gain) {
      best_gain = gain;
      best_shift = k;
    }
  }
  if (best_shift == 0) return false;

  // Both ways from the same start; the shorter stays.
  const RowSnapshot before = m.snapshot(r, vis_cols_);
  std::string plain;
  emit_row(m, r, plain);
  const RowSnapshot after_plain = m.snapshot(r, vis_cols_);
  m.put_back(before, r, vis_cols_);

  std::string shifted;
  if (term_cols_ > vis_cols_ && (m.fg != TermCell::kNoColour || m.bg != TermCell::kNoColour)) {
    shifted += "\x1b[m";  // the blanks that come in beyond our columns: default colours
    m.fg = m.bg = TermCell::kNoColour;
  }
  move_to(m, r, first, shifted);
  const int n = std::abs(best_shift);
  relative(shifted, n, best_shift > 0 ? 'P' : '@');
  TermCell* row = m.cells.data() + row_at;
  if (best_shift > 0) {
    std::copy(row + first + n, row + vis_cols_, row + first);
    std::fill(row + vis_cols_ - n, row + vis_cols_, TermCell{});
  } else {
    std::copy_backward(row + first, row + vis_cols_ - n, row + vis_cols_);
    std::fill(row + first, row + first + n, TermCell{});
  }
  emit_row(m, r, shifted);
  if (shifted.size() < plain.size()) {
    out += shifted;
    return true;
  }
  m.put_back(after_plain, r, vis_cols_);
  out += plain;
  return true;
}

bool Renderer::emit_cells(Model& m, std::string& out, size_t limit,
                          const std::vector<uint64_t>* shown,
                          const std::vector<uint64_t>* wanted) const {
  for (int r = 0; r < vis_rows_; ++r) {
    if (out.size() >= limit) return false;
    if (shown && (*shown)[r] == (*wanted)[r]) continue;  // the row is right already
    if (options_.scroll && emit_row_shifted(m, r, out)) continue;
    emit_row(m, r, out);
  }
  return out.size() < limit;
}

void Renderer::emit_scroll(Model& m, int top, int bottom, int shift, std::string& out) const {
  if (term_cols_ > vis_cols_ && (m.bg != TermCell::kNoColour || m.fg != TermCell::kNoColour)) {
    // Lines come in with the current background beyond our columns too: make it the default.
    out += "\x1b[m";
    m.fg = m.bg = TermCell::kNoColour;
  }
  out += "\x1b[";
  append_number(out, top + 1);
  out += ';';
  append_number(out, bottom + 1);
  out += 'r';
  m.row = m.col = 0;  // setting the margins homes the cursor
  const int n = std::abs(shift);
  if (options_.scroll_up_down) {
    relative(out, n, shift > 0 ? 'S' : 'T');  // scroll up or down, the cursor where it is
  } else if (shift > 0) {
    // Line feeds at the bottom margin, reverse index at the top.
    move_to(m, bottom, 0, out);
    out.append(static_cast<size_t>(n), '\n');
  } else {
    move_to(m, top, 0, out);
    for (int i = 0; i < n; ++i) out += "\x1bM";
  }
  out += "\x1b[r";
  m.row = m.col = 0;
  const auto row_begin = [&](int r) {
    return m.cells.begin() + static_cast<ptrdiff_t>(r) * vis_cols_;
  };
  if (shift > 0) {
    std::copy(row_begin(top + n), row_begin(bottom + 1), row_begin(top));
    std::fill(row_begin(bottom + 1 - n), row_begin(bottom + 1), TermCell{});
  } else {
    std::copy_backward(row_begin(top), row_begin(bottom + 1 - n), row_begin(bottom + 1));
    std::fill(row_begin(top), row_begin(top + n), TermCell{});
  }
}

void Renderer::row_hashes(const std::vector<TermCell>& cells, std::vector<uint64_t>& out) const {
  out.assign(static_cast<size_t>(vis_rows_), 0);
  for (int r = 0; r < vis_rows_; ++r) {
    uint64_t h = 0xcbf29ce484222325ULL;
    bool unknown = false;
    for (int c = 0; c < vis_cols_; ++c) {
      const TermCell& cell = cells[static_cast<size_t>(r) * vis_cols_ + c];
      unknown = unknown || cell.glyph == TermCell::kUnknown;
      h = (h ^ cell_hash(cell)) * 0x100000001b3ULL;
    }
    // A row not known never matches anything.
    out[r] = unknown ? unknown_row_hash(r) : h;
  }
}

Renderer::RowSnapshot Renderer::Model::snapshot(int r, int cols) const {
  const auto first = cells.begin() + static_cast<ptrdiff_t>(r) * cols;
  return {std::vector<TermCell>(first, first + cols), row, col, fg, bg};
}

void Renderer::Model::put_back(const RowSnapshot& s, int r, int cols) {
  std::copy(s.cells.begin(), s.cells.end(), cells.begin() + static_cast<ptrdiff_t>(r) * cols);
  row = s.row;
  col = s.col;
  fg = s.fg;
  bg = s.bg;
}

void Renderer::start_frame(int frame_rows, std::string& out) {
  if (frame_rows == frame_rows_ && !need_clear_) return;
  frame_rows_ = frame_rows;
  too_small_ = term_rows_ < frame_rows_ || term_cols_ < kColumns;
  vis_cols_ = std::min(kColumns, term_cols_);
  vis_rows_ = std::min(frame_rows_, too_small_ ? term_rows_ - 1 : term_rows_);
  vis_rows_ = std::max(vis_rows_, 0);
  view_top_ = std::clamp(view_top_, 0, frame_rows_ - vis_rows_);
  frame_hashes_.clear();
  model_.cells.assign(static_cast<size_t>(vis_rows_) * vis_cols_, TermCell{});
  // Clear in the default colours, so the area beyond the frame is the terminal's own.
  out += "\x1b[m\x1b[H\x1b[2J";
  model_.row = model_.col = 0;
  model_.fg = model_.bg = TermCell::kNoColour;
  message_shown_ = false;
  need_clear_ = false;
  hashes_valid_ = false;
  if (too_small_ && options_.ask_resize && resize_asked_rows_ != frame_rows_) {
    // Terminals that allow it grow to fit (xterm's window operation); the others ignore it.
    out += "\x1b[8;";
    append_number(out, std::max(frame_rows_, term_rows_));
    out += ';';
    append_number(out, std::max(kColumns, term_cols_));
    out += 't';
    resize_asked_rows_ = frame_rows_;
  }
}

std::string Renderer::changed_cells() {
  std::string cells;
  if (!options_.scroll) {
    emit_cells(model_, cells, SIZE_MAX, nullptr, nullptr);
    return cells;
  }
  // What the terminal shows is what the last frame wanted, unless it was cleared since.
  if (!hashes_valid_) row_hashes(model_.cells, shown_hashes_);
  std::vector<uint64_t> wanted;
  row_hashes(target_, wanted);
  const ScrollPlan plan = find_scroll(shown_hashes_, wanted, kMaxScroll);
  if (plan.shift == 0) {
    emit_cells(model_, cells, SIZE_MAX, &shown_hashes_, &wanted);
  } else {
    // The scroll and what it leaves to paint, against painting it all: the cheaper goes.
    Model moved = model_;
    emit_scroll(moved, plan.top, plan.bottom, plan.shift, cells);
    std::vector<uint64_t> moved_rows = shown_hashes_;
    const int n = std::abs(plan.shift);
    for (int r = plan.top; r <= plan.bottom; ++r) {
      const int source = r + plan.shift;
      const bool inside = plan.shift > 0 ? r <= plan.bottom - n : r >= plan.top + n;
      moved_rows[r] = inside ? shown_hashes_[source] : unknown_row_hash(r);
    }
    emit_cells(moved, cells, SIZE_MAX, &moved_rows, &wanted);
    std::string painted;
    if (emit_cells(model_, painted, cells.size(), &shown_hashes_, &wanted)) {
      cells.swap(painted);
    } else {
      model_ = std::move(moved);
    }
  }
  shown_hashes_ = std::move(wanted);
  hashes_valid_ = true;
  return cells;
}

// A terminal shorter than the frame shows the rows where something happens: the view moves as
// little as it can to take in the cursor, else the rows that changed, keeping still while
// anything inside it changes.
void Renderer::follow(const VideoState& video) {
  std::vector<uint64_t> hashes(static_cast<size_t>(frame_rows_));
  for (int r = 0; r < frame_rows_; ++r) {
    uint64_t h = 0xcbf29ce484222325ULL;
    for (int i = 0; i < kColumns * 2; ++i)
      h = (h ^ video.cells[static_cast<size_t>(r) * kColumns * 2 + i]) * 0x100000001b3ULL;
    hashes[r] = h;
  }
  const int h = vis_rows_;
  int lo = frame_rows_, hi = -1;
  bool inside = false;
  if (frame_hashes_.size() == hashes.size()) {
    for (int r = 0; r < frame_rows_; ++r) {
      if (hashes[r] == frame_hashes_[r]) continue;
      lo = std::min(lo, r);
      hi = std::max(hi, r);
      inside = inside || (r >= view_top_ && r < view_top_ + h);
    }
  }
  frame_hashes_ = std::move(hashes);
  const int cursor = video.cursor_row - 1;
  int top = view_top_;
  if (video.cursor_visible && cursor >= 0 && cursor < frame_rows_) {
    lo = hi = cursor;
    inside = false;
  }
  if (hi < 0 || inside) return;
  if (hi - lo < h) {
    if (hi >= top + h) top = hi - h + 1;
    if (lo < top) top = lo;
  } else {
    top = lo < top ? lo : hi - h + 1;
  }
  top = std::clamp(top, 0, frame_rows_ - h);
  if (top == view_top_) return;
  view_top_ = top;
  message_shown_ = false;  // it says which rows it shows
}

void Renderer::emit_size_line(std::string& out) {
  if (!too_small_ || message_shown_) return;
  // The size first, so that a narrow terminal still shows it; then which rows are shown.
  std::string text = "80x" + std::to_string(frame_rows_) + " needed, this terminal is " +
                     std::to_string(term_cols_) + "x" + std::to_string(term_rows_);
  if (vis_rows_ < frame_rows_ && vis_rows_ > 0) {
    text += ": rows " + std::to_string(view_top_ + 1) + "-" +
            std::to_string(view_top_ + vis_rows_) + " of " + std::to_string(frame_rows_) + " shown";
  }
  text.resize(static_cast<size_t>(term_cols_), ' ');
  move_to(model_, term_rows_ - 1, 0, out);
  out += "\x1b[0;7m" + text + "\x1b[m";
  model_.fg = model_.bg = TermCell::kNoColour;
  model_.row = model_.col = -1;
  message_shown_ = true;
}

// The cursor as the program has it, where it can be seen. out up to palette_end is the frame's
// palette change.
void Renderer::emit_cursor(const VideoState& video, size_t palette_end, std::string& out) {
  const int crow = video.cursor_row - 1 - view_top_, ccol = video.cursor_col - 1;
  const bool inside = crow >= 0 && crow < vis_rows_ && ccol >= 0 && ccol < vis_cols_;
  final_row_ = std::clamp(crow, 0, std::max(vis_rows_ - 1, 0));
  final_col_ = std::clamp(ccol, 0, std::max(vis_cols_ - 1, 0));
  const std::optional<int> style = cursor_style_of(video);
  const bool want_shown = video.cursor_visible && style && inside;
  if (want_shown) move_to(model_, crow, ccol, out);
  if (want_shown && options_.cursor_style && model_.cursor_style != style) {
    out += "\x1b[" + std::to_string(*style) + " q";
    model_.cursor_style = style;
    cursor_style_sent_ = true;
  }
  if (!model_.cursor_shown || *model_.cursor_shown != want_shown) {
    out += want_shown ? "\x1b[?25h" : "\x1b[?25l";
    model_.cursor_shown = want_shown;
  } else if (out.size() == palette_end && !out.empty()) {
    // xterm shows a palette change only once more output follows it.
    out += want_shown ? "\x1b[?25h" : "\x1b[?25l";
  }
}

// The frame in synchronized output where the terminal has it, else with the cursor hidden while
// the cells are drawn, so that it does not flicker over them.
void Renderer::wrap_frame(const std::string& body, bool drew_cells, std::string& out) const {
  if (body.empty()) return;
  if (options_.sync && drew_cells) {
    out += "\x1b[?2026h";
    out += body;
    out += "\x1b[?2026l";
  } else if (drew_cells && model_.cursor_shown.value_or(false) && !options_.sync) {
    out += "\x1b[?25l";
    out += body;
    if (body.find("\x1b[?25h") == std::string::npos) out += "\x1b[?25h";
  } else {
    out += body;
  }
}

void Renderer::render(const VideoState& video, std::string& out) {
  const std::array<Rgb8, 16> colours = text_colours(video);
  std::string body;
  start_frame(video.rows, body);
  if (vis_rows_ < frame_rows_) follow(video);
  if (options_.colour == ColourMode::Palette || options_.colour == ColourMode::LinuxPalette) {
    emit_palette(colours, body);
  }
  const size_t after_palette = body.size();
  build_target(video, colours);
  const std::string cells = changed_cells();
  body += cells;
  emit_size_line(body);
  emit_cursor(video, after_palette, body);
  wrap_frame(body, !cells.empty(), out);
  if (options_.colour == ColourMode::Palette)
    standing_.update(video, colours, view_top_, vis_rows_, vis_cols_);
}

// The entries read at start as they were, the others reset by name (some terminals ignore a
// reset of the whole palette).
void Renderer::append_palette_back(std::string& out) const {
  if (chosen_colour_ == ColourMode::LinuxPalette) {
    out += "\x1b]R";
    return;
  }
  std::string set, reset;
  for (int i = 0; i < 16; ++i) {
    if (const auto& c = user_palette_[i]) {
      set += ';' + std::to_string(i) + ";rgb:" + hex4(c->r) + '/' + hex4(c->g) + '/' + hex4(c->b);
    } else {
      reset += ';' + std::to_string(i);
    }
  }
  if (!reset.empty()) out += "\x1b]104" + reset + "\x1b\\";
  if (!set.empty()) out += "\x1b]4" + set + "\x1b\\";
}

// In synchronized output where the terminal has it: a frame cut short has its update ended, and
// the repaint and the palette change show at once. Never an end without a start.
std::string Renderer::restore_sequence(bool repaint) const {
  std::string s = "\x18";
  if (options_.sync) s += "\x1b[?2026h";
  s += "\x1b[m\x1b[r";
  if (repaint && options_.colour == ColourMode::Palette && palette_touched_) {
    s += standing_.bytes();
    s += "\x1b[m";
  }
  if (message_shown_) {
    s += "\x1b[";
    append_number(s, term_rows_);
    s += "H\x1b[2K";
  }
  if (palette_touched_) append_palette_back(s);
  if (cursor_style_sent_) s += "\x1b[" + std::to_string(options_.cursor_style_back) + " q";
  s += "\x1b[?25h\x1b[";
  append_number(s, final_row_ + 1);
  s += ';';
  append_number(s, final_col_ + 1);
  s += 'H';
  if (options_.sync) s += "\x1b[?2026l";
  return s;
}

}  // namespace pc::terminal
