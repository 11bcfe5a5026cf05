// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/glyphs.h: the bytes that show each CP437 code on a terminal.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pc::terminal {

enum class OutputCharset : uint8_t {
  Utf8,    // Unicode equivalents, the VGA glyphs of the control range included
  Cp437,   // the terminal shows CP437 itself: raw bytes, the control range approximated
  Latin1,  // ISO 8859-1: the letters and signs it shares with CP437, ASCII look-alikes for the rest
  Ascii,   // ASCII look-alikes for everything beyond it (box lines as + - |, shades as : % #)
};

class GlyphTable {
 public:
  explicit GlyphTable(OutputCharset charset);
  // Never a control byte; 0 and 255 are blanks.
  std::string_view operator[](uint8_t code) const { return {bytes_[code].data(), length_[code]}; }

 private:
  std::array<std::array<char, 4>, 256> bytes_{};
  std::array<uint8_t, 256> length_{};
};

}  // namespace pc::terminal
