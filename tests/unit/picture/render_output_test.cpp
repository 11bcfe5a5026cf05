// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/picture/render_output_test.cpp: the picture drawn at an output's size: the shared
// renderer's picture enlarged in two steps, and each change drawn only where it lands, ending
// exactly as a whole draw of the same state.
#include "platform/picture/render_output.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/picture/render.h"

namespace {

using pc::OutputBuffer;
using pc::OutputFormat;
using pc::OutputPlacement;
using pc::OutputRect;
using pc::OutputRenderer;
using pc::VideoState;

// Red in the low byte, alpha high: not the format the renderer assumes by default.
constexpr OutputFormat kFormat{0, 8, 16, 0xFF000000u};

struct Output {
  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  Output(int width, int height)
      : w(width), h(height), pixels(static_cast<size_t>(width) * height, 0x12345678u) {}
  OutputBuffer buffer() { return OutputBuffer{pixels.data(), w, w, h}; }
  uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * w + x]; }
};

// The largest centred 4:3 rectangle, and the whole-number first step that fits in it.
OutputPlacement place(const VideoState& v, int w, int h) {
  int dw = w, dh = w * 3 / 4;
  if (dh > h) {
    dh = h;
    dw = h * 4 / 3;
  }
  OutputPlacement p;
  p.dest = OutputRect{(w - dw) / 2, (h - dh) / 2, dw, dh};
  p.prescale_x = std::max(1, dw / pc::picture_width(v));
  p.prescale_y = std::max(1, dh / pc::picture_height(v));
  return p;
}

// A busy screen: every character, colours and blink bits varied, glyphs of mixed bits, the
// cursor shown, a DAC of distinct greys and hues.
VideoState busy_screen(uint8_t mode) {
  VideoState v;
  v.mode = mode;
  v.rows = mode == 0x26 ? 60 : 25;
  v.glyph_height = mode == 0x26 ? 8 : 16;
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (uint8_t& b : v.font) b = next();
  for (int n = 0; n < 256; ++n) {
    v.dac[static_cast<size_t>(n)] = {static_cast<uint8_t>(n & 63),
                                     static_cast<uint8_t>((n * 7) & 63),
                                     static_cast<uint8_t>((n * 13) & 63)};
  }
  for (size_t i = 0; i < v.cells.size(); i += 2) {
    v.cells[i] = next();
    v.cells[i + 1] = next();
  }
  v.cursor_col = 7;
  v.cursor_row = 3;
  v.cursor_start = 2;
  v.cursor_end = 6;
  return v;
}

// The shared renderer's picture enlarged as the two steps do it: whole numbers with hard
// edges, then bilinear from pixel centres to the exact size; packed in kFormat.
Output reference(const VideoState& v, pc::BlinkPhase phase, int w, int h) {
  const pc::RgbImage picture = pc::render_video(v, phase);
  const OutputPlacement p = place(v, w, h);
  Output out(w, h);
  std::fill(out.pixels.begin(), out.pixels.end(), kFormat.alpha_mask);
  const int pw = picture.width * p.prescale_x, ph = picture.height * p.prescale_y;
  auto source = [&](int dest_x, int dest_size, int prescaled, int factor, int& a, int& b,
                    double& f) {
    double s = (dest_x + 0.5) * prescaled / dest_size - 0.5;
    s = std::clamp(s, 0.0, prescaled - 1.0);
    const int i = static_cast<int>(std::floor(s));
    f = s - i;
    a = i / factor;
    b = std::min(i + 1, prescaled - 1) / factor;
  };
  for (int y = 0; y < p.dest.h; ++y) {
    int ya = 0, yb = 0;
    double fy = 0;
    source(y, p.dest.h, ph, p.prescale_y, ya, yb, fy);
    for (int x = 0; x < p.dest.w; ++x) {
      int xa = 0, xb = 0;
      double fx = 0;
      source(x, p.dest.w, pw, p.prescale_x, xa, xb, fx);
      uint32_t pixel = kFormat.alpha_mask;
      for (int c = 0; c < 3; ++c) {
        const double top = picture.at(xa, ya)[c] * (1 - fx) + picture.at(xb, ya)[c] * fx;
        const double bottom = picture.at(xa, yb)[c] * (1 - fx) + picture.at(xb, yb)[c] * fx;
        pixel |= static_cast<uint32_t>(std::lround(top * (1 - fy) + bottom * fy)) << (8 * c);
      }
      out.pixels[static_cast<size_t>(p.dest.y + y) * w + p.dest.x + x] = pixel;
    }
  }
  return out;
}

std::string first_difference(const Output& got, const Output& want, int tolerance) {
  for (int y = 0; y < got.h; ++y) {
    for (int x = 0; x < got.w; ++x) {
      for (int c = 0; c < 4; ++c) {
        const int g = (got.at(x, y) >> (8 * c)) & 0xFF, e = (want.at(x, y) >> (8 * c)) & 0xFF;
        if (std::abs(g - e) > tolerance) {
          return "pixel " + std::to_string(x) + "," + std::to_string(y) + " byte " +
                 std::to_string(c) + ": " + std::to_string(g) + ", expected " + std::to_string(e);
        }
      }
    }
  }
  return "";
}

const std::vector<OutputRect>& draw(OutputRenderer& r, const VideoState& v, pc::BlinkPhase phase,
                                    Output& out) {
  r.set_output(out.w, out.h, place(v, out.w, out.h), kFormat);
  return r.draw(v, phase, out.buffer());
}

struct Size {
  uint8_t mode;
  int w, h;
};

std::string name_of(const Size& s) {
  return (s.mode == 3 ? std::string("mode3_") : std::string("mode26_")) + std::to_string(s.w) +
         "x" + std::to_string(s.h);
}

// Whole multiples (hard edges only), the first window sizes of both modes, a wide and a tall
// window with odd sizes, and a window smaller than the picture.
const Size kSizes[] = {{3, 720, 533},    {0x26, 640, 480}, {0x26, 1280, 960},
                       {3, 960, 720},    {0x26, 960, 720}, {3, 1001, 700},
                       {0x26, 500, 777}, {3, 1440, 1080},  {0x26, 300, 250}};

TEST(OutputRenderer, DrawsTheSharedPictureEnlargedInTwoSteps) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(name_of(s));
    for (const pc::BlinkPhase phase : {pc::BlinkPhase{true, true}, pc::BlinkPhase{false, false}}) {
      const VideoState v = busy_screen(s.mode);
      OutputRenderer r;
      Output out(s.w, s.h);
      const std::vector<OutputRect> rects = draw(r, v, phase, out);
      EXPECT_EQ(rects, (std::vector<OutputRect>{{0, 0, s.w, s.h}}));
      // Weights in steps of 1/256 in two directions against exact arithmetic: two steps at
      // most; none where the rectangle is a whole multiple of the picture.
      const OutputPlacement p = place(v, s.w, s.h);
      const bool whole_multiple = p.dest.w == pc::picture_width(v) * p.prescale_x &&
                                  p.dest.h == pc::picture_height(v) * p.prescale_y;
      EXPECT_EQ(first_difference(out, reference(v, phase, s.w, s.h), whole_multiple ? 0 : 2), "");
    }
  }
}

// Each step changes the screen as a program or the host does; after each, the incremental
// picture equals a whole draw of the same state, and every pixel that changed lies in a
// rectangle the draw reported. With moves left to the caller, what it shows (each move made
// on it, then the rectangles copied from the buffer) equals a whole draw, and a scroll is a
// move plus the new row and the lines at its ends.
TEST(OutputRenderer, EachChangeDrawnWhereItLandsEndsAsAWholeDraw) {
  struct Step {
    const char* what;
    std::function<void(VideoState&, pc::BlinkPhase&)> change;
    int most_cells;       // at most this many cells' worth of output area reported; 0: any
    bool scroll = false;  // moved where a text row is a whole number of output rows
  };
  auto cell = [](VideoState& v, int row, int col) -> uint8_t* {
    return &v.cells[static_cast<size_t>(row * pc::kColumns + col) * 2];
  };
  auto scroll = [](VideoState& v, int first, int end, int by) {
    const size_t row = pc::kColumns * 2;
    std::memmove(&v.cells[first * row], &v.cells[(first + by) * row], (end - first) * row);
  };
  const std::vector<Step> steps = {
      {"nothing", [](VideoState&, pc::BlinkPhase&) {}, -1},
      {"one character", [&](VideoState& v, pc::BlinkPhase&) { cell(v, 10, 40)[0] ^= 0x55; }, 4},
      {"one attribute", [&](VideoState& v, pc::BlinkPhase&) { cell(v, 0, 79)[1] ^= 0x0F; }, 4},
      {"rows 5-20 up one, a new row under them",
       [&](VideoState& v, pc::BlinkPhase&) {
         scroll(v, 5, 20, 1);
         for (int c = 0; c < pc::kColumns; ++c) cell(v, 20, c)[0] = static_cast<uint8_t>(c);
       },
       0, true},
      {"rows 6-21 down one", [&](VideoState& v, pc::BlinkPhase&) { scroll(v, 7, 22, -1); }, 0,
       true},
      {"a text colour's DAC entry",
       [](VideoState& v, pc::BlinkPhase&) {
         v.dac[57] = {1, 2, 3};
       },
       0},
      {"rows 10-22 up one and a text colour at once",
       [&](VideoState& v, pc::BlinkPhase&) {
         scroll(v, 10, 22, 1);
         v.dac[58] = {40, 2, 9};
       },
       0},
      {"a DAC entry no text colour shows",
       [](VideoState& v, pc::BlinkPhase&) {
         v.dac[200] = {9, 9, 9};
       },
       -1},
      {"the pixel mask", [](VideoState& v, pc::BlinkPhase&) { v.pixel_mask = 0x0F; }, 0},
      {"a glyph of the font", [](VideoState& v, pc::BlinkPhase&) { v.font[65 * 32 + 3] ^= 0xFF; },
       0},
      {"the cursor moved", [](VideoState& v, pc::BlinkPhase&) { v.cursor_col = 70; }, 4},
      {"the cursor's shape", [](VideoState& v, pc::BlinkPhase&) { v.cursor_start = 0; }, 4},
      {"the cursor's blink", [](VideoState&, pc::BlinkPhase& p) { p.cursor_on = false; }, 4},
      {"the characters' blink", [](VideoState&, pc::BlinkPhase& p) { p.characters_on = false; }, 0},
      {"the cursor hidden",
       [](VideoState& v, pc::BlinkPhase& p) {
         p = {};
         v.cursor_visible = false;
       },
       0},
      // With the cursor hidden, which would break a scroll where it stands.
      {"the top rows up one, a new row under them",
       [&](VideoState& v, pc::BlinkPhase&) {
         scroll(v, 0, 12, 1);
         for (int c = 0; c < pc::kColumns; ++c) cell(v, 12, c)[0] = static_cast<uint8_t>(c + 3);
       },
       0, true},
      {"the bottom rows down one, a new row over them",
       [&](VideoState& v, pc::BlinkPhase&) {
         scroll(v, v.rows - 10, v.rows, -1);
         for (int c = 0; c < pc::kColumns; ++c)
           cell(v, v.rows - 11, c)[0] = static_cast<uint8_t>(c + 5);
       },
       0, true},
      {"the other mode",
       [](VideoState& v, pc::BlinkPhase&) {
         const VideoState other = busy_screen(v.mode == 3 ? 0x26 : 3);
         v = other;
       },
       0},
      {"rows 4-16 up one in the other mode",
       [&](VideoState& v, pc::BlinkPhase&) {
         scroll(v, 4, 16, 1);
         for (int c = 0; c < pc::kColumns; ++c) cell(v, 16, c)[1] = static_cast<uint8_t>(c);
       },
       0, true},
      {"a fade step of every entry",
       [](VideoState& v, pc::BlinkPhase&) {
         for (auto& e : v.dac) {
           for (uint8_t& c : e) c = c > 0 ? static_cast<uint8_t>(c - 1) : 0;
         }
       },
       0},
  };
  for (const bool outside : {false, true}) {
    for (const Size& s : {kSizes[1], kSizes[3], kSizes[4], kSizes[5], kSizes[8]}) {
      SCOPED_TRACE(name_of(s) + (outside ? ", moves outside" : ""));
      VideoState v = busy_screen(s.mode);
      pc::BlinkPhase phase;
      OutputRenderer r;
      r.set_moves_outside(outside);
      Output out(s.w, s.h);
      draw(r, v, phase, out);
      Output shown = out;  // what the caller shows
      for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change(v, phase);
        const Output before = shown;
        const std::vector<OutputRect> rects = draw(r, v, phase, out);
        for (const pc::OutputMove& m : r.moves()) {
          const Output from = shown;
          for (int y = 0; y < m.from.h; ++y) {
            std::memcpy(&shown.pixels[static_cast<size_t>(m.to_y + y) * s.w + m.from.x],
                        &from.pixels[static_cast<size_t>(m.from.y + y) * s.w + m.from.x],
                        m.from.w * sizeof(uint32_t));
          }
        }
        if (!outside) {
          EXPECT_TRUE(r.moves().empty());
        }
        std::vector<uint8_t> reported(out.pixels.size(), 0);
        for (const OutputRect& rc : rects) {
          for (int y = rc.y; y < rc.y + rc.h; ++y) {
            const size_t at = static_cast<size_t>(y) * s.w + rc.x;
            std::fill_n(&reported[at], rc.w, 1);
            std::copy_n(&out.pixels[at], rc.w, &shown.pixels[at]);
          }
        }
        OutputRenderer whole;
        Output expected(s.w, s.h);
        draw(whole, v, phase, expected);
        ASSERT_EQ(first_difference(shown, expected, 0), "");
        if (!outside) {
          ASSERT_EQ(first_difference(out, expected, 0), "");
          for (size_t i = 0; i < out.pixels.size(); ++i) {
            ASSERT_TRUE(out.pixels[i] == before.pixels[i] || reported[i] != 0)
                << "pixel " << i % s.w << "," << i / s.w << " changed outside the rectangles";
          }
        }
        if (step.most_cells < 0) {
          EXPECT_TRUE(rects.empty());
        }
        const OutputPlacement p = place(v, s.w, s.h);
        int area = 0;
        for (const OutputRect& rc : rects) area += rc.w * rc.h;
        if (step.most_cells > 0) {
          const double cell_area = (p.dest.w / 80.0 + 2) * (p.dest.h / double(v.rows) + 2);
          EXPECT_LE(area, step.most_cells * cell_area);
        }
        if (step.scroll && outside && p.dest.h % v.rows == 0) {
          // The new row and a line or two either side of the band.
          EXPECT_FALSE(r.moves().empty());
          EXPECT_LE(area, (p.dest.h / v.rows + 6) * p.dest.w);
        }
      }
    }
  }
}

}  // namespace
