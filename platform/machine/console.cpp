// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/console.cpp: the text console: cursor, current colours and the teletype output
// path.
#include <algorithm>
#include <cstring>

#include "platform/machine/machine_state.h"

namespace pc {

namespace {

// Keeps a screen of two-byte cells, character then attribute, and a cursor that moves over it.
// Output goes byte by byte through teletype_put, which acts on control codes, wraps at the right
// edge and leaves row changes to line_feed. Columns and rows count from 1, and the cursor must
// stay within the screen because the cell address is not range-checked. Changes to cells or cursor
// end in touch_video, while a colour change shows only in later output.
uint8_t* cell_at(VideoState& v, int col, int row) {
  return &v.cells[(static_cast<size_t>(row - 1) * kColumns + static_cast<size_t>(col - 1)) * 2];
}

void scroll_up(VideoState& v, uint8_t fill_attribute) {
  const size_t row_bytes = kColumns * 2;
  // The rows overlap their new places, so this has to be memmove. The last row keeps its old
  // content until the loop below fills it.
  std::memmove(v.cells.data(), v.cells.data() + row_bytes,
               row_bytes * static_cast<size_t>(v.rows - 1));
  uint8_t* last = cell_at(v, 1, v.rows);
  for (size_t i = 0; i < row_bytes; i += 2) {
    last[i] = ' ';
    last[i + 1] = fill_attribute;
  }
}

// One row down; at the bottom row the screen scrolls instead. DOS output fills the new row with
// the colours under the cursor, as the BIOS teletype does; console output with its own.
void line_feed(Machine::State& s, bool keep_attribute) {
  VideoState& v = s.video;
  if (v.cursor_row < v.rows) {
    ++v.cursor_row;
    return;
  }
  // The attribute is read before the scroll moves the cells. After a wrap the cursor is already in
  // column 1, so the colour comes from there.
  scroll_up(v, keep_attribute ? cell_at(v, v.cursor_col, v.cursor_row)[1] : s.console.attribute);
}

}  // namespace

void teletype_put(Machine::State& s, uint8_t c, bool keep_attribute) {
  VideoState& v = s.video;
  switch (c) {
    case 7: ring_bell(s); return;
    // Backspace only moves the cursor; it erases nothing and stops at column 1.
    case 8: v.cursor_col = std::max(v.cursor_col - 1, 1); break;
    case 10: line_feed(s, keep_attribute); break;
    case 13: v.cursor_col = 1; break;
    default: {
      uint8_t* cell = cell_at(v, v.cursor_col, v.cursor_row);
      cell[0] = c;
      if (!keep_attribute) cell[1] = s.console.attribute;
      // The wrap comes at once after the last column, so a character in the bottom right cell
      // scrolls the screen.
      if (++v.cursor_col > kColumns) {
        v.cursor_col = 1;
        line_feed(s, keep_attribute);
      }
      break;
    }
  }
  touch_video(s);
}

}  // namespace pc

using pc::current_state;

void console_goto(int col, int row) {
  pc::Machine::State& s = current_state();
  s.video.cursor_col = std::clamp(col, 1, pc::kColumns);
  s.video.cursor_row = std::clamp(row, 1, s.video.rows);
  pc::touch_video(s);
}

int console_col() { return current_state().video.cursor_col; }
int console_row() { return current_state().video.cursor_row; }

void console_set_color(int foreground) {
  uint8_t& a = current_state().console.attribute;
  a = static_cast<uint8_t>((a & 0xF0) | (foreground & 0x0F));
}

void console_set_background(int background) {
  uint8_t& a = current_state().console.attribute;
  // Only three background bits are taken, and bit 7 stays as it was: background 1 turns 07 into
  // 17.
  a = static_cast<uint8_t>((a & 0x8F) | ((background & 0x07) << 4));
}

uint8_t console_attribute() { return current_state().console.attribute; }

void console_put_char(uint8_t c) { pc::teletype_put(current_state(), c, false); }

void console_write(const char* text) {
  if (text == nullptr) return;
  pc::Machine::State& s = current_state();
  for (; *text != 0; ++text) pc::teletype_put(s, static_cast<uint8_t>(*text), false);
}

void console_clear() {
  pc::Machine::State& s = current_state();
  pc::VideoState& v = s.video;
  // Only the rows of the current mode are cleared, not whatever else the cell array holds.
  const size_t used = static_cast<size_t>(v.rows) * pc::kColumns * 2;
  for (size_t i = 0; i < used; i += 2) {
    v.cells[i] = ' ';
    v.cells[i + 1] = s.console.attribute;
  }
  v.cursor_col = 1;
  v.cursor_row = 1;
  pc::touch_video(s);
}

void console_hide_cursor() { bios_set_cursor_shape(0x20, 0); }

void console_normal_cursor() { bios_set_cursor_shape(6, 7); }
