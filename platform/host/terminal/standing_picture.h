// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/standing_picture.h: the picture on the terminal painted in colours of its
// own (24-bit, else 256), every visible cell of it, so that it keeps its look once the palette
// goes back. Kept ready after each frame, because a signal handler can only write bytes that
// exist already.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/terminal/capabilities.h"
#include "platform/host/terminal/colours.h"
#include "platform/host/terminal/glyphs.h"

namespace pc {
struct VideoState;
}

namespace pc::terminal {

class StandingPicture {
 public:
  StandingPicture(ColourMode mode, OutputCharset charset);

  ColourMode mode() const { return mode_; }
  void set_mode(ColourMode mode);

  // The frame's rows from view_top shown on the terminal's first rows, cols columns of them.
  // Only rows whose cells or colours changed are painted anew.
  void update(const VideoState& video, const std::array<Rgb8, 16>& colours, int view_top, int rows,
              int cols);
  // Paints every visible cell whatever the terminal shows now (each row placed and coloured from
  // scratch); leaves the SGR colours set and the cursor anywhere.
  const std::string& bytes() const { return bytes_; }

 private:
  struct Row {
    uint64_t key = 0;
    std::string bytes;  // without the move to the row's start
  };
  struct Colours {
    std::array<uint32_t, 16> values;
    std::array<std::string, 16> fg, bg;  // their SGR parameters
  };
  void paint_row(const uint8_t* cells, int cols, const Colours& colours, std::string& out) const;

  ColourMode mode_;
  GlyphTable glyphs_;
  std::vector<Row> rows_;
  std::string bytes_;
};

}  // namespace pc::terminal
