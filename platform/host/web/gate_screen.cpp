// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/gate_screen.cpp: the start gate drawn as a text screen.
#include "platform/host/web/gate_screen.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "assets/standard_fonts.h"

namespace pc::web {
namespace {

// Each program's colours: its frame, the box inside, its name, the prompt.
struct GateStyle {
  std::string_view program;
  std::string_view title;  // in the scene's mixed case
  uint8_t frame;           // attribute of the frame line
  uint8_t fill;            // attribute of the box's inside
  uint8_t title_attr;
  uint8_t prompt_attr;
};

constexpr GateStyle kStyles[] = {
    {"appterm", "kELVRA aPPLiCATiON gENERATOR", 0x19, 0x10, 0x1F, 0x1B},
    {"groupintro", "kELVRA - iN zORB wE tRUST", 0x0A, 0x00, 0x0B, 0x02},
    {"bbsintro", "cOBALT dEN - kELVRA wHQ", 0x1B, 0x10, 0x1F, 0x17},
};

constexpr int kLeft = 19;  // 0-based columns and rows of the box
constexpr int kRight = 60;
constexpr int kTop = 9;
constexpr int kBottom = 15;

void put(VideoState& v, int col, int row, uint8_t ch, uint8_t attr) {
  const size_t at = (static_cast<size_t>(row) * kColumns + col) * 2;
  v.cells[at] = ch;
  v.cells[at + 1] = attr;
}

void put_centred(VideoState& v, int row, std::string_view text, uint8_t attr) {
  const int col = (kLeft + kRight + 1 - static_cast<int>(text.size())) / 2;
  for (size_t i = 0; i < text.size(); ++i)
    put(v, col + static_cast<int>(i), row, static_cast<uint8_t>(text[i]), attr);
}

}  // namespace

VideoState gate_screen(std::string_view program) {
  const GateStyle* style = &kStyles[0];
  for (const GateStyle& s : kStyles) {
    if (s.program == program) style = &s;
  }
  VideoState v;
  v.dac = default_dac();
  for (int glyph = 0; glyph < 256; ++glyph) {
    std::copy_n(&standard_font_8x16[glyph * 16], 16, &v.font[static_cast<size_t>(glyph) * 32]);
  }
  for (int row = 0; row < v.rows; ++row) {
    for (int col = 0; col < kColumns; ++col) put(v, col, row, ' ', 0x07);
  }
  for (int row = kTop; row <= kBottom; ++row) {
    for (int col = kLeft; col <= kRight; ++col) {
      const bool top = row == kTop, bottom = row == kBottom, left = col == kLeft,
                 right = col == kRight;
      uint8_t ch = ' ';
      if ((top || bottom) && (left || right)) {
        ch = top ? (left ? 0xC9 : 0xBB) : (left ? 0xC8 : 0xBC);
      } else if (top || bottom) {
        ch = 0xCD;
      } else if (left || right) {
        ch = 0xBA;
      }
      put(v, col, row, ch, ch == ' ' ? style->fill : style->frame);
    }
    // The drop shadow, in shades fading away from the box.
    put(v, kRight + 1, row, row == kTop ? ' ' : 0xB2, 0x08);
  }
  for (int col = kLeft + 1; col <= kRight + 1; ++col) {
    const int from_right = kRight + 1 - col;
    put(v, col, kBottom + 1, from_right < 2 ? 0xB2 : from_right < 14 ? 0xB1 : 0xB0, 0x08);
  }
  put_centred(v, kTop + 2, style->title, style->title_attr);
  put_centred(v, kTop + 4, kGatePrompt, style->prompt_attr);
  v.cursor_visible = false;
  return v;
}

}  // namespace pc::web
