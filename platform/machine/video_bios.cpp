// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/video_bios.cpp: the video BIOS: mode set, cursor shape and the user font upload.
#include <algorithm>
#include <cstring>
#include <string>

#include "assets/standard_fonts.h"
#include "platform/machine/machine_state.h"

namespace pc {

namespace {

// Applies the video BIOS calls to the machine's VideoState. A mode set rebuilds the whole screen
// state: size, blank cells, cursor, font and palette. The cell height has to be set before the
// cursor and the font, since both are worked out from it. The bios_ functions act on the current
// machine, and the mode set and font upload also leave a trace event.
constexpr int kFontStride = 32;  // font RAM holds 32 rows a glyph whatever the cell height

void load_standard_font(VideoState& v) {
  // Clearing first leaves the rows below a short glyph blank: with 8-row cells, glyph 65 fills
  // bytes 2080 to 2087 and the other 24 of its slot stay 0.
  v.font.fill(0);
  const uint8_t* source = v.glyph_height == 16 ? standard_font_8x16 : standard_font_8x8;
  const size_t rows = static_cast<size_t>(v.glyph_height);
  for (size_t glyph = 0; glyph < 256; ++glyph)
    std::memcpy(&v.font[glyph * kFontStride], source + glyph * rows, rows);
  v.user_font = false;
}

// The VGA BIOS's cursor emulation: shapes given for 8-row cells are scaled to the cell height,
// so the usual 6-7 underline stays an underline in 16-row cells.
void set_cursor_lines(VideoState& v, uint8_t start, uint8_t end) {
  // Bit 5 of the start line hides the cursor; the line number is in the low five bits.
  v.cursor_visible = (start & 0x20) == 0;
  start &= 0x1F;
  end &= 0x1F;
  if (v.glyph_height > 8 && start < 8 && end < 8) {
    const int h = v.glyph_height;
    if (start >= 6 && end >= start) {
      start = static_cast<uint8_t>(h - 3);
      end = static_cast<uint8_t>(h - 2);
    } else {
      start = static_cast<uint8_t>(start * 2);
      end = static_cast<uint8_t>(end * 2 + 1);
    }
  }
  v.cursor_start = start;
  v.cursor_end = end;
}

}  // namespace

void set_video_mode(Machine::State& s, uint8_t mode) {
  VideoState& v = s.video;
  // A mode other than 0x26 ends up as mode 3.
  v.mode = mode == 0x26 ? 0x26 : 3;
  v.rows = v.mode == 0x26 ? 60 : 25;
  v.glyph_height = v.mode == 0x26 ? 8 : 16;
  for (size_t i = 0; i < v.cells.size(); i += 2) {
    v.cells[i] = ' ';
    v.cells[i + 1] = 0x07;
  }
  v.cursor_col = 1;
  v.cursor_row = 1;
  set_cursor_lines(v, 6, 7);
  load_standard_font(v);
  load_default_dac(s);
  start_refresh_schedule(s);
  touch_video(s);
}

}  // namespace pc

void bios_set_video_mode(uint8_t mode) {
  pc::Machine::State& s = pc::current_state();
  pc::set_video_mode(s, mode);
  pc::trace_event(s, "mode", "\"mode\":" + std::to_string(s.video.mode));
}

void bios_set_cursor_shape(uint8_t start_line, uint8_t end_line) {
  pc::Machine::State& s = pc::current_state();
  pc::set_cursor_lines(s.video, start_line, end_line);
  pc::touch_video(s);
}

void bios_load_user_font(const uint8_t* glyphs, int bytes_per_glyph, int block, int count,
                         int first_code) {
  pc::Machine::State& s = pc::current_state();
  if (glyphs == nullptr || block != 0 || bytes_per_glyph <= 0 || count <= 0) return;
  // Only the copy is limited to 32 rows; the source still advances by the full bytes_per_glyph.
  // Rows past a shorter glyph keep their old contents.
  const size_t rows = static_cast<size_t>(std::min(bytes_per_glyph, pc::kFontStride));
  int loaded = 0;
  for (int i = 0; i < count; ++i) {
    const int code = first_code + i;
    // Skipped glyphs still use up source data: with first_code -2, the third glyph lands on code
    // 0.
    if (code < 0) continue;
    if (code > 255) break;
    std::memcpy(&s.video.font[static_cast<size_t>(code) * pc::kFontStride],
                glyphs + static_cast<size_t>(i) * static_cast<size_t>(bytes_per_glyph), rows);
    ++loaded;
  }
  if (loaded == 0) return;
  s.video.user_font = true;
  pc::touch_video(s);
  pc::trace_event(s, "font", "\"count\":" + std::to_string(loaded));
}
