// SPDX-License-Identifier: GPL-2.0-or-later
// bbsintro/frame_loop.cpp: start-up and the frame loop: picture scroll, marquee, bands, key watch.
#include <cstdint>

#include "assets/bbsintro_assets.h"
#include "bbsintro/bbsintro.h"
#include "bbsintro/services.h"
#include "platform/machine/pc.h"

namespace bbsintro {

namespace {

// Scrolls a tall picture up and down in a window below a one-row marquee, with music, until a key
// has been noticed. Each frame waits for the retrace, then moves the picture and the marquee by
// one step through shared position counters. A key only sets a flag; the loop ends when the
// picture next turns at its lower end, and the credits follow.
constexpr uint8_t kMode80x60 = 0x26;
constexpr uint16_t kShownText = 340;  // characters of scroller_text that ever show
// The last slice starts at cell 500 and ends at 579, inside the array; cells past the text stay
// zero and show as blanks.
constexpr uint16_t kTextCells = 660;
// Entry starts at cell 80 with an 80-cell slice, which fills the row to its end exactly.
constexpr uint16_t kMarqueeCells = 160;
constexpr uint16_t kRowBytes = 160;
constexpr uint16_t kWindowRows = 50;
constexpr uint16_t kWindowFirstRow = 6;  // screen row of the window's top
constexpr uint16_t kMarqueeShown = 78;   // marquee_row cells 0-77 land in columns 2-79
constexpr uint16_t kMarqueeSlice = 80;   // text cells copied per marquee step
constexpr uint16_t kMarqueePause = 3000;
constexpr uint16_t kRunEnd = 500;

// Columns 1-16, 17-32, 33-48, 49-64, 65-80 of row 1.
constexpr uint8_t kBandColours[5] = {8, 7, 15, 7, 8};

uint8_t text_cells[kTextCells * 2];
uint8_t marquee_row[kMarqueeCells * 2];

int16_t window_top;
int16_t scroll_count;
bool scroll_down;
bool marquee_running;
int16_t enter_pos;
int16_t run_pos;
bool key_seen;
bool quit_now;

void clear_bytes(uint8_t* bytes, uint16_t count) {
  for (uint16_t i = 0; i < count; ++i) {
    bytes[i] = 0;
  }
}

void start_up() {
  set_video_mode(kMode80x60);
  clear_bytes(text_cells, sizeof text_cells);
  clear_bytes(marquee_row, sizeof marquee_row);
  for (uint16_t k = 0; k < kShownText; ++k) {
    text_cells[k * 2] = scroller_text[k];
  }
  window_top = 0;
  scroll_count = 1;
  scroll_down = true;
  marquee_running = false;
  enter_pos = 80;
  run_pos = 0;
  key_seen = false;
  quit_now = false;
  hide_cursor();
  music_options(false, false);
  music_start(intro_song);
}

// window_top must be 0 to 78: 78 + 50 rows reaches the picture's last row, 128.
void copy_window() {
  block_copy(&intro_picture.cells[window_top * kRowBytes],
             text_memory() + (kWindowFirstRow - 1) * kRowBytes, kWindowRows * kRowBytes);
}

void step_picture() {
  if (scroll_down) {
    copy_window();
    window_top += 1;
    scroll_count += 1;
  }
  // The 79th downward step leaves window_top at 79, so it is set back to 78 before the upward
  // branch below copies in the same call.
  if (scroll_count > 79) {
    scroll_down = false;
    scroll_count = 80;
    window_top -= 1;
    if (key_seen) {
      quit_now = true;
    }
  }
  if (!scroll_down) {
    copy_window();
    window_top -= 1;
    scroll_count -= 1;
  }
  // The upward step that copied row 0 has left window_top at -1; the reset makes it valid before
  // the next copy.
  if (scroll_count == 1) {
    scroll_down = true;
    scroll_count = 1;
    window_top = 0;
  }
}

void step_marquee() {
  if (!marquee_running) {
    pause_us(kMarqueePause);
    block_copy(text_cells, &marquee_row[enter_pos * 2], kMarqueeSlice * 2);
    enter_pos -= 1;
  }
  // When entry ends, the running phase starts in the same call, so that frame pauses twice.
  if (enter_pos < 1) {
    enter_pos = 80;
    marquee_running = true;
  }
  if (marquee_running) {
    pause_us(kMarqueePause);
    block_copy(&text_cells[run_pos * 2], &marquee_row[2], kMarqueeSlice * 2);
    run_pos += 1;
  }
  if (run_pos > kRunEnd) {
    run_pos = 0;
    marquee_running = false;
  }
}

void show_marquee() {
  uint8_t* row = text_memory();
  block_copy(marquee_row, row + 2, kMarqueeShown * 2);
  // Must follow the copy, whose cells carry attribute 0; the bands give all 80 columns their
  // colours again.
  for (int band = 0; band < 5; ++band) {
    for (int column = band * 16; column < band * 16 + 16; ++column) {
      row[column * 2 + 1] = kBandColours[band];
    }
  }
}

}  // namespace

void run_frame_loop() {
  do {
    disable_interrupts();
    wait_retrace();
    enable_interrupts();
    step_picture();
    step_marquee();
    show_marquee();
    if (key_down()) {
      key_seen = true;
    }
  } while (!quit_now);
}

int program_main() {
  start_up();
  run_frame_loop();
  run_credits();
  return 0;
}

}  // namespace bbsintro
