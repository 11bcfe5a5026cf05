// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/standing_picture.cpp: the picture in fixed colours, a row at a time, rows
// kept by their content so that a scroll or a still screen costs no painting.
#include "platform/host/terminal/standing_picture.h"

#include <functional>
#include <string_view>

#include "platform/host/terminal/term_cell.h"
#include "platform/machine/machine.h"

namespace pc::terminal {
namespace {

uint64_t hash_bytes(const void* data, size_t size) {
  return std::hash<std::string_view>{}(std::string_view(static_cast<const char*>(data), size));
}

}  // namespace

StandingPicture::StandingPicture(ColourMode mode, OutputCharset charset)
    : mode_(mode), glyphs_(charset) {}

void StandingPicture::set_mode(ColourMode mode) {
  if (mode == mode_) return;
  mode_ = mode;
  rows_.clear();
}

void StandingPicture::paint_row(const uint8_t* cells, int cols, const Colours& colours,
                                std::string& out) const {
  TermCell now{kBlankGlyph, TermCell::kNoColour, TermCell::kNoColour};
  for (int c = 0; c < cols; ++c) {
    const TermCell want = term_cell(cells[2 * c], cells[2 * c + 1], colours.values, mode_);
    const bool need_fg = want.glyph != kBlankGlyph && now.fg != want.fg;
    const bool need_bg = want.glyph != kFullBlockGlyph && now.bg != want.bg;
    if (need_fg || need_bg) {
      out += "\x1b[";
      if (need_fg) out += colours.fg[cells[2 * c + 1] & 15];
      if (need_fg && need_bg) out += ';';
      // A full block drawn as a blank has its foreground as background.
      const int bg = want.glyph == kBlankGlyph && cells[2 * c] == kFullBlockGlyph
                         ? cells[2 * c + 1] & 15
                         : (cells[2 * c + 1] >> 4) & 7;
      if (need_bg) out += colours.bg[bg];
      out += 'm';
      if (need_fg) now.fg = want.fg;
      if (need_bg) now.bg = want.bg;
    }
    out += glyphs_[static_cast<uint8_t>(want.glyph)];
  }
}

void StandingPicture::update(const VideoState& video, const std::array<Rgb8, 16>& colours,
                             int view_top, int rows, int cols) {
  // The SGR parameters of the 16 colours, once a frame rather than once a cell.
  Colours sgr;
  sgr.values = colour_values(mode_, colours);
  for (int c = 0; c < 16; ++c) {
    append_sgr_colour(sgr.fg[c], mode_, '3', sgr.values[c]);
    append_sgr_colour(sgr.bg[c], mode_, '4', sgr.values[c]);
  }
  const uint64_t colours_key =
      hash_bytes(sgr.values.data(), sizeof sgr.values) * 0x9e3779b97f4a7c15ULL +
      static_cast<uint64_t>(cols);
  std::vector<Row> next(static_cast<size_t>(std::max(rows, 0)));
  std::vector<int> taken_by(rows_.size(), -1);  // the new row that took an old row's bytes
  for (int r = 0; r < rows; ++r) {
    const uint8_t* cells = video.cells.data() + static_cast<size_t>(view_top + r) * kColumns * 2;
    Row& row = next[static_cast<size_t>(r)];
    row.key = hash_bytes(cells, static_cast<size_t>(cols) * 2) ^ colours_key;
    // The same row, or the row it scrolled from, first.
    int found = -1;
    for (int j = 0; j < static_cast<int>(rows_.size()) && found < 0; ++j) {
      const int k = (r + j) % static_cast<int>(rows_.size());
      if (rows_[k].key == row.key) found = k;
    }
    if (found < 0) {
      row.bytes.reserve(static_cast<size_t>(cols) * 8);
      paint_row(cells, cols, sgr, row.bytes);
    } else if (taken_by[found] < 0) {
      row.bytes = std::move(rows_[found].bytes);
      taken_by[found] = r;
    } else {
      row.bytes = next[static_cast<size_t>(taken_by[found])].bytes;
    }
  }
  rows_ = std::move(next);
  bytes_.clear();
  for (int r = 0; r < rows; ++r) {
    bytes_ += "\x1b[";
    bytes_ += std::to_string(r + 1);
    bytes_ += 'H';
    bytes_ += rows_[static_cast<size_t>(r)].bytes;
  }
}

}  // namespace pc::terminal
