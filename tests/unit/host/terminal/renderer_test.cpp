// SPDX-License-Identifier: GPL-2.0-or-later
// The renderer's bytes replayed in a terminal emulator (libvterm) must give the virtual screen
// cell for cell, in every colour strategy, through fades, scrolls, mode changes and resizes.
// libvterm ignores palette changes, so those are read from the bytes.
#include "platform/host/terminal/renderer.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <cstring>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "platform/host/terminal/frame_pacer.h"
#include "platform/machine/cp437.h"
#include "platform/machine/machine.h"

namespace pc::terminal {
namespace {

VideoState blank_state(int rows) {
  VideoState v;
  v.mode = rows == 60 ? 0x26 : 3;
  v.rows = rows;
  v.dac = pc::default_dac();
  for (size_t i = 0; i < v.cells.size(); i += 2) {
    v.cells[i] = ' ';
    v.cells[i + 1] = 0x07;
  }
  return v;
}

void put(VideoState& v, int row, int col, uint8_t ch, uint8_t attr) {
  const size_t at = (static_cast<size_t>(row) * kColumns + col) * 2;
  v.cells[at] = ch;
  v.cells[at + 1] = attr;
}

class Emulator {
 public:
  Emulator(int rows, int cols) : rows_(rows), cols_(cols) {
    vt_ = vterm_new(rows, cols);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    callbacks_.settermprop = [](VTermProp prop, VTermValue* val, void* user) -> int {
      if (prop == VTERM_PROP_CURSORVISIBLE)
        static_cast<Emulator*>(user)->cursor_visible_ = val->boolean;
      return 1;
    };
    vterm_screen_set_callbacks(screen_, &callbacks_, this);
    vterm_screen_reset(screen_, 1);
  }
  ~Emulator() { vterm_free(vt_); }

  void resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vt_, rows, cols);
  }

  void feed(const std::string& bytes) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    read_palette(bytes);
  }

  VTermScreenCell cell(int row, int col) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
    return c;
  }
  char32_t glyph(int row, int col) const {
    const char32_t ch = cell(row, col).chars[0];
    return ch == 0 ? U' ' : ch;
  }
  std::string row_text(int row) const {
    std::string s;
    for (int c = 0; c < cols_; ++c) append_utf8(s, glyph(row, c));
    return s;
  }
  VTermPos cursor() const {
    VTermPos p{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
    return p;
  }
  bool cursor_visible() const { return cursor_visible_; }
  const std::array<std::optional<Rgb8>, 16>& palette() const { return palette_; }

 private:
  static uint8_t hex(const std::string& s, size_t at) {
    return static_cast<uint8_t>(std::stoi(s.substr(at, 2), nullptr, 16));
  }

  // OSC 4 ; i ; rgb:rr/gg/bb ; ... ST, OSC 104 [; i ...] ST (reset: back to not set) and the Linux
  // console's OSC P i rrggbb. Sets and resets are taken in the order sent.
  void read_palette(const std::string& bytes) {
    for (size_t at = bytes.find("\x1b]"); at != std::string::npos;
         at = bytes.find("\x1b]", at + 1)) {
      if (bytes.compare(at, 4, "\x1b]4;") == 0)
        read_set(bytes, at);
      else if (bytes.compare(at, 5, "\x1b]104") == 0)
        read_reset(bytes, at);
      else if (bytes.compare(at, 3, "\x1b]P") == 0) {
        const int index = std::stoi(bytes.substr(at + 3, 1), nullptr, 16);
        palette_[index] = Rgb8{hex(bytes, at + 4), hex(bytes, at + 6), hex(bytes, at + 8)};
      }
    }
  }
  void read_reset(const std::string& bytes, size_t at) {
    const size_t end = bytes.find("\x1b\\", at);
    const std::string body = bytes.substr(at + 5, end - at - 5);
    if (body.empty()) {
      palette_ = {};
      return;
    }
    size_t p = 1;
    while (p < body.size()) {
      const size_t semi = body.find(';', p);
      palette_[std::stoi(body.substr(p, semi - p))].reset();
      p = semi == std::string::npos ? body.size() : semi + 1;
    }
  }
  void read_set(const std::string& bytes, size_t at) {
    const size_t end = bytes.find("\x1b\\", at);
    std::string body = bytes.substr(at + 4, end - at - 4) + ";";
    size_t p = 0;
    while (p < body.size()) {
      const size_t semi = body.find(';', p);
      const int index = std::stoi(body.substr(p, semi - p));
      const size_t colour_end = body.find(';', semi + 1);
      const std::string colour =
          body.substr(semi + 1, colour_end - semi - 1);  // rgb:rr/gg/bb or rrrr/gggg/bbbb
      const size_t step = colour.size() > 12 ? 5 : 3;
      palette_[index] = Rgb8{hex(colour, 4), hex(colour, 4 + step), hex(colour, 4 + 2 * step)};
      p = colour_end + 1;
    }
  }

  int rows_, cols_;
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
  VTermScreenCallbacks callbacks_{};
  bool cursor_visible_ = true;
  std::array<std::optional<Rgb8>, 16> palette_{};
};

// Every visible cell of v on the emulator, in the strategy's colours (or those of shown).
void expect_shows(const Emulator& e, const VideoState& v, const Renderer& r,
                  const std::string& when, std::optional<ColourMode> shown = std::nullopt) {
  const std::array<Rgb8, 16> colours = text_colours(v);
  const ColourMode mode = shown.value_or(r.options().colour);
  int faults = 0;
  for (int row = 0; row < r.visible_rows() && faults < 5; ++row) {
    for (int col = 0; col < r.visible_cols() && faults < 5; ++col) {
      const size_t at = (static_cast<size_t>(row + r.view_top()) * kColumns + col) * 2;
      const uint8_t ch = v.cells[at], attr = v.cells[at + 1];
      const char32_t want = (ch == 0 || ch == 0xFF) ? U' ' : cp437_to_unicode(ch);
      const VTermScreenCell got = e.cell(row, col);
      const std::string where =
          when + " at row " + std::to_string(row + 1) + " col " + std::to_string(col + 1);
      auto check = [&](const VTermColor& c, int text_colour, const char* which) {
        const Rgb8 rgb = colours[text_colour];
        bool ok = false;
        switch (mode) {
          case ColourMode::Direct:
            ok = VTERM_COLOR_IS_RGB(&c) && c.rgb.red == rgb.r && c.rgb.green == rgb.g &&
                 c.rgb.blue == rgb.b;
            break;
          case ColourMode::Indexed256:
            ok = VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == nearest_256(rgb);
            break;
          case ColourMode::Palette:
            ok = VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == ansi_index(text_colour) &&
                 e.palette()[c.indexed.idx] == rgb;
            break;
          case ColourMode::LinuxPalette: {
            const int index = ansi_index(text_colour);
            const bool bright = std::string(which) == "fg" && got.attrs.bold;
            ok = VTERM_COLOR_IS_INDEXED(&c) && c.indexed.idx == (index & 7) &&
                 (std::string(which) == "bg" || bright == (index >= 8)) &&
                 e.palette()[index] == rgb;
            break;
          }
        }
        if (!ok) {
          ADD_FAILURE() << where << ": " << which << " wrong for text colour " << text_colour;
          ++faults;
        }
      };
      // A full block, or a half block of one colour, may be drawn as a blank of its colour.
      const bool block = ch == 0xDB || ch == 0xDC || ch == 0xDD || ch == 0xDE || ch == 0xDF;
      if (block && e.glyph(row, col) == U' ') {
        check(got.bg, attr & 15, "bg");
        if (ch != 0xDB) check(got.bg, (attr >> 4) & 7, "bg");
        continue;
      }
      if (e.glyph(row, col) != want) {
        ADD_FAILURE() << where << ": glyph U+" << std::hex
                      << static_cast<uint32_t>(e.glyph(row, col)) << " wanted U+"
                      << static_cast<uint32_t>(want);
        ++faults;
        continue;
      }
      if (want != U' ') check(got.fg, attr & 15, "fg");
      if (ch != 0xDB) check(got.bg, (attr >> 4) & 7, "bg");
    }
  }
  const int cursor_row = v.cursor_row - r.view_top();
  const bool inside = cursor_row >= 1 && cursor_row <= r.visible_rows() && v.cursor_col >= 1 &&
                      v.cursor_col <= r.visible_cols();
  EXPECT_EQ(e.cursor_visible(), v.cursor_visible && inside) << when;
  if (v.cursor_visible && inside) {
    EXPECT_EQ(e.cursor().row, cursor_row - 1) << when;
    EXPECT_EQ(e.cursor().col, v.cursor_col - 1) << when;
  }
}

struct Strategy {
  const char* name;
  ColourMode colour;
  bool scroll;
  bool sync;
  bool scroll_up_down = true;
};

class Strategies : public testing::TestWithParam<Strategy> {
 protected:
  Renderer make(int cols, int rows) {
    Renderer r(RenderOptions{GetParam().colour, OutputCharset::Utf8, GetParam().sync,
                             GetParam().scroll, GetParam().scroll_up_down});
    r.resize(cols, rows);
    return r;
  }
};

TEST_P(Strategies, RandomScreensAndChanges) {
  std::mt19937 rng(7);
  VideoState v = blank_state(25);
  Emulator e(25, 80);
  Renderer r = make(80, 25);
  for (int frame = 0; frame < 40; ++frame) {
    const int changes = frame == 0 ? 2000 : static_cast<int>(rng() % 300);
    for (int i = 0; i < changes; ++i) {
      put(v, static_cast<int>(rng() % 25), static_cast<int>(rng() % 80),
          static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() & 0x7F));
    }
    v.cursor_visible = rng() % 3 != 0;
    v.cursor_row = 1 + static_cast<int>(rng() % 25);
    v.cursor_col = 1 + static_cast<int>(rng() % 80);
    std::string out;
    r.render(v, out);
    e.feed(out);
    expect_shows(e, v, r, "frame " + std::to_string(frame));
  }
  // An unchanged frame sends nothing.
  std::string again;
  r.render(v, again);
  EXPECT_EQ(again, "");
}

TEST_P(Strategies, FadeToBlackFlashWhiteAndBack) {
  VideoState v = blank_state(25);
  std::mt19937 rng(3);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col)
      put(v, row, col, static_cast<uint8_t>(0xB0 + rng() % 4), static_cast<uint8_t>(rng() & 0x7F));
  }
  const VideoState original = v;
  Emulator e(25, 80);
  Renderer r = make(80, 25);
  std::string out;
  r.render(v, out);
  e.feed(out);
  auto step = [&](int level, const char* what) {
    for (int n = 0; n < 64; ++n) {
      for (int k = 0; k < 3; ++k)
        v.dac[n][k] = static_cast<uint8_t>(original.dac[n][k] * level / 63);
    }
    std::string frame;
    r.render(v, frame);
    e.feed(frame);
    expect_shows(e, v, r, std::string(what) + " level " + std::to_string(level));
    if (GetParam().colour == ColourMode::Palette || GetParam().colour == ColourMode::LinuxPalette) {
      // The cells stand; only the palette moves, and something follows it.
      EXPECT_EQ(frame.find("\x1b[38"), std::string::npos);
      EXPECT_EQ(frame.find("\xe2\x96"), std::string::npos);
      EXPECT_NE(frame.back(), '\\');
    }
  };
  for (int level = 63; level >= 0; level -= 7) step(level, "fade out");
  for (int n = 0; n < 64; ++n) v.dac[n] = {63, 63, 63};
  std::string white;
  r.render(v, white);
  e.feed(white);
  expect_shows(e, v, r, "white flash");
  for (int level = 0; level <= 63; level += 9) step(level, "fade in");
  v.pixel_mask = 0x0F;  // the mask picks other DAC entries
  out.clear();
  r.render(v, out);
  e.feed(out);
  expect_shows(e, v, r, "pixel mask");
}

// A tall picture moving one row a frame through a 50-row window, a marquee on row 1.
TEST_P(Strategies, ScrollingWindowAndModeChange) {
  std::mt19937 rng(11);
  std::vector<uint8_t> picture(128 * 160);
  for (size_t i = 0; i < picture.size(); i += 2) {
    picture[i] = static_cast<uint8_t>(0xB0 + rng() % 48);
    picture[i + 1] = static_cast<uint8_t>(rng() & 0x7F);
  }
  VideoState v = blank_state(60);
  v.cursor_visible = false;
  Emulator e(60, 80);
  Renderer r = make(80, 60);
  bool scrolled = false, deleted = false, inserted = false;
  size_t scroll_bytes = 0, frames_counted = 0;
  int top = 0, dir = 1;
  for (int frame = 0; frame < 100; ++frame) {
    std::memcpy(&v.cells[5 * 160], &picture[static_cast<size_t>(top) * 160], 50 * 160);
    // Text running left along row 1 and right along row 58, over fixed colour bands.
    for (int c = 1; c < 79; ++c)
      put(v, 0, c, static_cast<uint8_t>('A' + (frame + c) % 26), c < 40 ? 0x08 : 0x0F);
    for (int c = 10; c < 70; ++c)
      put(v, 57, c, static_cast<uint8_t>('a' + (c + 1000 - frame) % 26), c < 30 ? 0x1E : 0x4F);
    std::string out;
    r.render(v, out);
    e.feed(out);
    expect_shows(e, v, r, "frame " + std::to_string(frame));
    if (out.find("\x1b[6;55r") != std::string::npos) scrolled = true;
    if (out.find("\x1b[P") != std::string::npos) deleted = true;
    if (out.find("\x1b[@") != std::string::npos) inserted = true;
    if (frame > 0) {
      scroll_bytes += out.size();
      ++frames_counted;
    }
    if (top + dir < 0 || top + dir > 78) dir = -dir;
    top += dir;
  }
  EXPECT_EQ(scrolled, GetParam().scroll);
  EXPECT_EQ(deleted, GetParam().scroll);
  EXPECT_EQ(inserted, GetParam().scroll);
  if (GetParam().scroll) {
    // A frame costs a row or two of cells, not the fifty of a repaint.
    Renderer fresh = make(80, 60);
    std::string full;
    fresh.render(v, full);
    EXPECT_LT(scroll_bytes / frames_counted, full.size() / 30);
  }
  // Back to 80x25: the lower rows are cleared, the new screen drawn.
  VideoState small = blank_state(25);
  put(small, 2, 3, 'X', 0x1F);
  std::string out;
  r.render(small, out);
  e.feed(out);
  expect_shows(e, small, r, "after the mode change");
  for (int row = 25; row < 60; ++row) EXPECT_EQ(e.row_text(row), std::string(80, ' ')) << row;
}

TEST_P(Strategies, SmallTerminalShowsTopLeftAndSaysWhatIsNeeded) {
  VideoState v = blank_state(60);
  for (int row = 0; row < 60; ++row) {
    for (int col = 0; col < 80; ++col)
      put(v, row, col, static_cast<uint8_t>('a' + (row + col) % 26), 0x1E);
  }
  Emulator e(40, 70);
  Renderer r = make(70, 40);
  std::string out;
  r.render(v, out);
  e.feed(out);
  EXPECT_TRUE(r.too_small());
  EXPECT_EQ(r.visible_rows(), 39);
  EXPECT_EQ(r.visible_cols(), 70);
  expect_shows(e, v, r, "small");
  EXPECT_NE(e.row_text(39).find("80x60"), std::string::npos) << e.row_text(39);
  EXPECT_EQ(out.find("\x1b[8;"), std::string::npos);  // only where it is known to be allowed
  RenderOptions asking_options = r.options();
  asking_options.ask_resize = true;
  Renderer asking(asking_options);
  asking.resize(70, 40);
  std::string asked;
  asking.render(v, asked);
  EXPECT_NE(asked.find("\x1b[8;60;80t"), std::string::npos);
  // Grown to fit: everything, and no message.
  e.resize(60, 80);
  r.resize(80, 60);
  out.clear();
  r.render(v, out);
  e.feed(out);
  EXPECT_FALSE(r.too_small());
  expect_shows(e, v, r, "grown");
  // Wider and taller than needed: the frame top left, the rest blank.
  Emulator wide(30, 100);
  Renderer rw = make(100, 30);
  VideoState v25 = blank_state(25);
  put(v25, 24, 79, 0xDB, 0x0C);
  put(v25, 0, 0, 0x01, 0x2F);
  out.clear();
  rw.render(v25, out);
  wide.feed(out);
  expect_shows(wide, v25, rw, "wide");
  for (int row = 25; row < 30; ++row) EXPECT_EQ(wide.row_text(row), std::string(100, ' '));
}

// One row short: the view follows the rows that change and the cursor, moving as little as it
// can, and the line says which rows it shows.
TEST(Sizes, AShortTerminalFollowsWhereSomethingHappens) {
  VideoState v = blank_state(25);
  for (int row = 0; row < 25; ++row) put(v, row, 0, static_cast<uint8_t>('A' + row), 0x07);
  v.cursor_visible = false;
  Emulator e(24, 80);
  Renderer r(RenderOptions{ColourMode::Direct, OutputCharset::Utf8, true, true});
  r.resize(80, 24);
  const auto frame = [&](const char* what) {
    std::string out;
    r.render(v, out);
    e.feed(out);
    expect_shows(e, v, r, what);
  };
  frame("start");
  EXPECT_EQ(r.view_top(), 0);
  EXPECT_NE(e.row_text(23).find("80x25 needed, this terminal is 80x24: rows 1-23 of 25 shown"),
            std::string::npos)
      << e.row_text(23);
  put(v, 5, 10, 'x', 0x0F);  // inside: the view stays
  frame("inside");
  EXPECT_EQ(r.view_top(), 0);
  put(v, 24, 30, 't', 0x0A);  // a tagline on the last row: the view moves down to it
  frame("tagline");
  EXPECT_EQ(r.view_top(), 2);
  EXPECT_NE(e.row_text(23).find("rows 3-25 of 25 shown"), std::string::npos) << e.row_text(23);
  EXPECT_EQ(e.row_text(0).substr(0, 1), "C");
  put(v, 24, 31, 'u', 0x0A);
  put(v, 0, 40, 'y', 0x0A);  // changes inside and outside: it stays
  frame("both");
  EXPECT_EQ(r.view_top(), 2);
  v.cursor_visible = true;  // the cursor comes before any change
  v.cursor_row = 1;
  v.cursor_col = 5;
  put(v, 24, 32, 'v', 0x0A);
  frame("cursor");
  EXPECT_EQ(r.view_top(), 0);
}

TEST(Sizes, TinyTerminalsShowWhatFits) {
  VideoState v = blank_state(25);
  for (int col = 0; col < 80; ++col) put(v, 0, col, static_cast<uint8_t>('A' + col % 26), 0x4E);
  v.cursor_row = 25;
  v.cursor_col = 80;
  struct Size {
    int cols, rows;
  };
  for (const Size& size : {Size{1, 1}, Size{10, 2}, Size{79, 25}, Size{80, 24}, Size{80, 25}}) {
    Emulator e(size.rows, size.cols);
    Renderer r(RenderOptions{ColourMode::Direct, OutputCharset::Utf8, true, true});
    r.resize(size.cols, size.rows);
    std::string out;
    r.render(v, out);
    e.feed(out);
    const std::string what = std::to_string(size.cols) + "x" + std::to_string(size.rows);
    EXPECT_EQ(r.too_small(), size.cols < 80 || size.rows < 25) << what;
    expect_shows(e, v, r, what);
    if (r.too_small() && size.cols >= 5) {
      EXPECT_NE(e.row_text(size.rows - 1).find("80x25"), std::string::npos) << what;
      // Gone at the end, leaving only the program's screen.
      e.feed(r.restore_sequence());
      EXPECT_EQ(e.row_text(size.rows - 1), std::string(static_cast<size_t>(size.cols), ' '))
          << what;
    }
  }
}

// Full blocks go as blanks on their colour wherever a background can have it (all but the
// bright ones on the Linux console), and so do half blocks of one colour; half blocks of two
// colours stay.
TEST_P(Strategies, BlocksWithoutSeams) {
  VideoState v = blank_state(25);
  for (int c = 0; c < 16; ++c) {
    put(v, 0, c, 0xDB, static_cast<uint8_t>(c));         // full block, each colour, on black
    put(v, 1, c, 0xDB, static_cast<uint8_t>(0x70 | c));  // on light grey
    put(v, 2, c, 0xDF, static_cast<uint8_t>((c & 7) << 4 | (c & 7)));  // upper half, one colour
    put(v, 3, c, 0xDC,
        static_cast<uint8_t>(0x10 | c));  // lower half, two colours (one where c is 1)
  }
  Emulator e(25, 80);
  Renderer r = make(80, 25);
  std::string out;
  r.render(v, out);
  e.feed(out);
  expect_shows(e, v, r, "blocks");
  const bool linux_console = GetParam().colour == ColourMode::LinuxPalette;
  for (int c = 0; c < 16; ++c) {
    const bool blank = !linux_console || c < 8;
    EXPECT_EQ(e.glyph(0, c), blank ? U' ' : U'\u2588') << "colour " << c;
    EXPECT_EQ(e.glyph(1, c), blank ? U' ' : U'\u2588') << "colour " << c;
    EXPECT_EQ(e.glyph(2, c), U' ') << "colour " << c;
    EXPECT_EQ(e.glyph(3, c), c == 1 ? U' ' : U'\u2584') << "colour " << c;
  }
}

const Strategy kStrategies[] = {
    {"palette", ColourMode::Palette, true, true},
    {"palette_line_feeds", ColourMode::Palette, true, true, false},
    {"linux_palette", ColourMode::LinuxPalette, true, false},
    {"direct", ColourMode::Direct, true, true},
    {"direct_no_scroll", ColourMode::Direct, false, false},
    {"indexed256", ColourMode::Indexed256, true, false},
};
INSTANTIATE_TEST_SUITE_P(Colours, Strategies, testing::ValuesIn(kStrategies),
                         [](const testing::TestParamInfo<Strategy>& p) {
                           return std::string(p.param.name);
                         });

// Bytes outside escape sequences: none may be a control byte (C1 too, where the set has them).
void expect_no_controls(const std::string& out, bool c1, const char* what) {
  size_t i = 0;
  while (i < out.size()) {
    const auto b = static_cast<uint8_t>(out[i]);
    if (b == 0x1b) {
      ASSERT_LT(i + 1, out.size());
      const char kind = out[i + 1];
      if (kind == '[') {
        i += 2;
        while (i < out.size() && !(out[i] >= 0x40 && out[i] <= 0x7e)) ++i;
        ++i;
      } else if (kind == ']') {
        i = out.find("\x1b\\", i) + 2;
      } else {
        i += 2;
      }
      continue;
    }
    EXPECT_FALSE(b < 0x20 && b != '\r' && b != '\n' && b != 0x18)
        << what << ": byte " << int(b) << " at " << i;
    EXPECT_NE(b, 0x7f) << what << " at " << i;
    if (c1) {
      EXPECT_FALSE(b >= 0x80 && b < 0xa0) << what << ": byte " << int(b) << " at " << i;
    }
    ++i;
  }
}

TEST(Glyphs, NoControlByteReachesTheTerminal) {
  VideoState v = blank_state(25);
  for (int code = 0; code < 256; ++code)
    put(v, code / 80, code % 80, static_cast<uint8_t>(code), 0x07);
  struct Case {
    OutputCharset charset;
    bool c1;
    const char* what;
  };
  for (const Case& c :
       {Case{OutputCharset::Utf8, false, "utf-8"}, Case{OutputCharset::Cp437, false, "cp437"},
        Case{OutputCharset::Latin1, true, "latin-1"}, Case{OutputCharset::Ascii, true, "ascii"}}) {
    Renderer r(RenderOptions{ColourMode::Direct, c.charset, false, true});
    r.resize(80, 25);
    std::string out;
    r.render(v, out);
    expect_no_controls(out, c.c1, c.what);
  }
  // CP437 shows its own box drawing and shading bytes as they are.
  Renderer raw(RenderOptions{ColourMode::Direct, OutputCharset::Cp437, false, true});
  raw.resize(80, 25);
  std::string out;
  raw.render(v, out);
  EXPECT_NE(out.find("\xb0\xb1\xb2\xb3"), std::string::npos);
}

TEST(Glyphs, EveryCodeAsItsUnicodeGlyph) {
  VideoState v = blank_state(25);
  for (int code = 0; code < 256; ++code)
    put(v, code / 80, code % 80, static_cast<uint8_t>(code), 0x07);
  Emulator e(25, 80);
  Renderer r(RenderOptions{ColourMode::Direct, OutputCharset::Utf8, false, true});
  r.resize(80, 25);
  std::string out;
  r.render(v, out);
  e.feed(out);
  EXPECT_EQ(e.glyph(0, 1), U'\u263A');         // 1: smiley
  EXPECT_EQ(e.glyph(0, 7), U'\u2022');         // 7: bullet
  EXPECT_EQ(e.glyph(0, 10), U'\u25D9');        // 10: inverse circle
  EXPECT_EQ(e.glyph(1, 127 - 80), U'\u2302');  // 127: house
  EXPECT_EQ(e.glyph(2, 0xDF - 160), U'\u2580');
  EXPECT_EQ(e.glyph(0, 0), U' ');
  EXPECT_EQ(e.glyph(3, 255 - 240), U' ');
  expect_shows(e, v, r, "all codes");
}

// A terminal that takes 20,000 bytes a tick while a 24-bit fade makes a frame a tick: frames are
// dropped, never queued up, and once the terminal catches up it shows the last state.
TEST(Pacing, SlowTerminalDropsFramesAndGetsTheLastState) {
  VideoState v = blank_state(25);
  std::mt19937 rng(5);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col)
      put(v, row, col, static_cast<uint8_t>(0xB0 + rng() % 4), static_cast<uint8_t>(rng() & 0x7F));
  }
  const VideoState original = v;
  Emulator e(25, 80);
  Renderer r(RenderOptions{ColourMode::Direct, OutputCharset::Utf8, true, true});
  r.resize(80, 25);
  size_t room = 0;
  FramePacer pacer([&](const char* data, size_t size) -> ssize_t {
    const size_t n = std::min(room, size);
    room -= n;
    e.feed(std::string(data, n));
    return static_cast<ssize_t>(n);
  });
  int drawn = 0;
  const auto render = [&](std::string& out) {
    r.render(v, out);
    ++drawn;
  };
  for (int level = 63; level >= 0; --level) {
    for (int n = 0; n < 64; ++n) {
      for (int k = 0; k < 3; ++k)
        v.dac[n][k] = static_cast<uint8_t>(original.dac[n][k] * level / 63);
    }
    pacer.offer(render);
    room = 20000;  // one tick of the terminal
    pacer.writable(render);
  }
  EXPECT_LT(drawn, 40);
  EXPECT_GT(drawn, 3);
  room = SIZE_MAX;
  pacer.writable(render);
  EXPECT_FALSE(pacer.busy());
  EXPECT_FALSE(pacer.dropped());
  expect_shows(e, v, r, "after the terminal caught up");
  // The end of a run sends the last state even while a frame is still going out.
  for (int n = 0; n < 64; ++n) v.dac[n] = original.dac[n];
  room = 100;
  pacer.offer(render);
  for (int n = 0; n < 64; ++n) v.dac[n] = {63, 0, 0};
  int waits = 0;
  pacer.finish(
      render,
      [&] {
        room = 3000;
        ++waits;
      },
      100);
  EXPECT_GT(waits, 0);
  expect_shows(e, v, r, "at the end");
}

// Synchronized output only where the terminal has it, and then its end only after its start:
// a frame cut short by a signal is ended, a terminal with nothing pending is not told to end.
TEST(Restore, PutsTheTerminalBack) {
  VideoState v = blank_state(25);
  v.cursor_visible = false;
  v.cursor_row = 4;
  v.cursor_col = 1;
  for (ColourMode mode : {ColourMode::Palette, ColourMode::LinuxPalette, ColourMode::Direct}) {
    for (const bool sync : {true, false}) {
      SCOPED_TRACE(sync ? "synchronized" : "not synchronized");
      Renderer r(RenderOptions{mode, OutputCharset::Utf8, sync, true});
      r.resize(80, 25);
      std::string out;
      r.render(v, out);
      const std::string s = r.restore_sequence();
      EXPECT_EQ(s[0], '\x18');  // ends a sequence cut short
      EXPECT_NE(s.find("\x1b[?25h"), std::string::npos);
      EXPECT_NE(s.find("\x1b[r"), std::string::npos);
      const std::string end = sync ? "\x1b[4;1H\x1b[?2026l" : "\x1b[4;1H";
      EXPECT_EQ(s.substr(s.size() - end.size()), end);
      EXPECT_EQ(s.find("\x1b[?2026h") == 1, sync);
      EXPECT_EQ(s.find("2026") != std::string::npos, sync);
      const bool palette = mode != ColourMode::Direct;
      EXPECT_EQ(
          s.find(mode == ColourMode::LinuxPalette ? "\x1b]R" : "\x1b]104") != std::string::npos,
          palette);
    }
  }
}

// The way out of palette mode: the picture repainted in 24-bit colours first, so that it keeps
// its look, then exactly the entries read at start put back and the others reset by name.
TEST(Restore, StandingPictureKeepsItsLookAndThePaletteGoesBackAsFound) {
  VideoState v = blank_state(25);
  std::mt19937 rng(9);
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col)
      put(v, row, col, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() & 0x7F));
  }
  v.cursor_visible = false;
  Emulator e(25, 80);
  Renderer r(RenderOptions{ColourMode::Palette, OutputCharset::Utf8, true, true});
  r.resize(80, 25);
  std::array<std::optional<Rgb16>, 16> user{};
  user[1] = Rgb16{0x1212, 0x3434, 0x5656};
  user[13] = Rgb16{0xCDCD, 0, 0xCDCD};
  r.set_user_palette(user);
  std::string out;
  r.render(v, out);
  e.feed(out);
  expect_shows(e, v, r, "palette");
  out.clear();
  r.repaint_in(ColourMode::Direct, v, out);
  EXPECT_EQ(out.find("\x1b[2J"), std::string::npos);  // no clear: no flash of an empty screen
  e.feed(out);
  expect_shows(e, v, r, "repainted in 24-bit");
  const std::string back = r.restore_sequence();
  e.feed(back);
  EXPECT_NE(back.find("\x1b]104;0;2;3;4;5;6;7;8;9;10;11;12;14;15\x1b\\"), std::string::npos)
      << back;
  EXPECT_EQ(e.palette()[1], (Rgb8{0x12, 0x34, 0x56}));
  EXPECT_EQ(e.palette()[13], (Rgb8{0xCD, 0, 0xCD}));
  EXPECT_FALSE(e.palette()[4].has_value());
}

// A signal leaves no time to render: the bytes kept after each frame paint that frame again in
// colours of its own over whatever the terminal shows (a frame cut short, anything at all), then
// give the palette back. Through a run of frames whose rows move, repeat, fade and change.
TEST(Restore, OnASignalTheLastFrameStandsInItsOwnColours) {
  std::mt19937 rng(31);
  VideoState v = blank_state(60);
  for (int row = 10; row < 50; ++row) {
    for (int col = 0; col < 80; ++col)
      put(v, row, col, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() & 0x7F));
  }
  v.cursor_row = 7;
  v.cursor_col = 12;
  std::array<std::optional<Rgb16>, 16> user{};
  user[4] = Rgb16{0xFFFF, 0, 0};  // the user's blue is red
  const auto scroll_up = [&] {
    std::memmove(&v.cells[10 * 160], &v.cells[11 * 160], 39 * 160);
    for (int col = 0; col < 80; ++col)
      put(v, 49, col, static_cast<uint8_t>(rng()), static_cast<uint8_t>(rng() & 0x7F));
  };
  const auto fade_step = [&] {
    for (auto& entry : v.dac)
      for (auto& component : entry) component = static_cast<uint8_t>(component * 3 / 4);
  };
  const auto change_a_row = [&] {
    for (int col = 0; col < 80; col += 3) put(v, 30, col, 'k', 0x1A);
  };
  for (const ColourMode standing : {ColourMode::Direct, ColourMode::Indexed256}) {
    Renderer r(RenderOptions{ColourMode::Palette, OutputCharset::Utf8, true, true, true, standing});
    r.resize(80, 60);
    r.set_user_palette(user);
    struct Step {
      const char* what;
      std::function<void()> change;
    };
    const Step steps[] = {{"first frame", [] {}},          {"scrolled", scroll_up},
                          {"scrolled again", scroll_up},   {"faded", fade_step},
                          {"a row changed", change_a_row}, {"nothing changed", [] {}}};
    for (const Step& step : steps) {
      SCOPED_TRACE(std::string(step.what) +
                   (standing == ColourMode::Direct ? ", 24-bit" : ", 256 colours"));
      step.change();
      std::string frame;
      r.render(v, frame);
      // What the terminal has: anything, then half of this frame, cut inside a sequence.
      Emulator e(60, 80);
      e.feed("\x1b[41;33m\x1b[2J\x1b[5;5Hgarbage\x1b]4;4;rgb:00/ff/00\x1b\\");
      const size_t cut = frame.find("\x1b[", frame.size() / 2);
      e.feed(frame.substr(0, cut == std::string::npos ? frame.size() / 2 : cut + 3));
      e.feed(r.restore_sequence(true));
      expect_shows(e, v, r, step.what, standing);
      EXPECT_EQ(e.palette()[4], (Rgb8{0xFF, 0, 0}));
      EXPECT_FALSE(e.palette()[1].has_value());  // reset: the terminal's own again
    }
  }
}

// The adapter's cursor in its shape where the terminal can show it: an underline (the normal
// DOS cursor) or a block, blinking as on the adapter; the terminal's own shape back at the end.
TEST(Restore, CursorShapeShownAndPutBack) {
  struct Case {
    const char* what;
    bool cursor_style;
    uint8_t start, end;
    bool visible;
    const char* sent;  // nullptr: no shape at all
  };
  const Case cases[] = {
      {"underline", true, 13, 14, true, "\x1b[3 q"},
      {"block", true, 0, 15, true, "\x1b[1 q"},
      {"hidden", true, 13, 14, false, nullptr},
      {"start past end: no cursor", true, 14, 13, true, nullptr},
      {"terminal without shapes", false, 13, 14, true, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VideoState v = blank_state(25);
    v.cursor_start = c.start;
    v.cursor_end = c.end;
    v.cursor_visible = c.visible;
    RenderOptions options{ColourMode::Direct, OutputCharset::Utf8, false, true};
    options.cursor_style = c.cursor_style;
    options.cursor_style_back = 2;
    Renderer r(options);
    r.resize(80, 25);
    std::string out;
    r.render(v, out);
    const std::string back = r.restore_sequence();
    if (c.sent) {
      EXPECT_NE(out.find(c.sent), std::string::npos) << out;
      EXPECT_NE(back.find("\x1b[2 q"), std::string::npos) << back;
    } else {
      EXPECT_EQ(out.find(" q"), std::string::npos) << out;
      EXPECT_EQ(back.find(" q"), std::string::npos) << back;
    }
    EXPECT_EQ(out.find("\x1b[?25h") != std::string::npos, c.sent != nullptr || !c.cursor_style);
  }
}

// After a stop the terminal was given back and may show anything: forgetting it, the renderer
// sends the whole screen, the palette and the cursor state again.
TEST(Restore, AfterForgettingTheTerminalEverythingGoesAgain) {
  for (ColourMode mode : {ColourMode::Palette, ColourMode::Direct}) {
    VideoState v = blank_state(25);
    put(v, 3, 4, 'A', 0x1E);
    put(v, 24, 79, 0xDB, 0x0C);
    v.cursor_visible = false;
    Emulator e(25, 80);
    Renderer r(RenderOptions{mode, OutputCharset::Utf8, true, true});
    r.resize(80, 25);
    std::string out;
    r.render(v, out);
    e.feed(out);
    out.clear();
    r.repaint_in(ColourMode::Direct, v, out);
    e.feed(out + r.restore_sequence() + "\x1b[2J\x1b[Hsomething else");
    r.forget_terminal();
    out.clear();
    r.render(v, out);
    e.feed(out);
    EXPECT_EQ(r.options().colour, mode);
    expect_shows(e, v, r, "after the resume");
  }
}

}  // namespace
}  // namespace pc::terminal
