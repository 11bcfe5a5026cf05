// SPDX-License-Identifier: GPL-2.0-or-later
// bbsintro/credits.cpp: the closing credits in 80x25: music off, three lines, two fade-ins.
#include <cstdint>
#include <cstring>

#include "assets/board.h"
#include "bbsintro/services.h"
#include "platform/machine/pc.h"

namespace bbsintro {

namespace {

constexpr uint8_t kMode80x25 = 3;
constexpr uint8_t kFadeColour = 1;  // its DAC entry is swept while the text stands in it
constexpr uint8_t kWhite = 15;
constexpr int kRowBytes = 160;

// "Cobalt Den " and the phone number in groups of 3, 3 and 4.
char title_line[32];

void paint_attributes(int row, int first_column, int last_column, uint8_t attribute) {
  uint8_t* cells = text_memory() + (row - 1) * kRowBytes;
  for (int column = first_column; column <= last_column; ++column) {
    cells[(column - 1) * 2 + 1] = attribute;
  }
}

// Entry 1 from black to white, one step per refresh, 64 refreshes.
void fade_in_colour_one() {
  for (uint8_t i = 0; i < 64; ++i) {
    set_dac(kFadeColour, i, i, i);
    wait_retrace();
  }
}

}  // namespace

void run_credits() {
  set_video_mode(kMode80x25);
  music_fade();
  music_stop();
  music_release();

  paint_attributes(1, 1, 40, kFadeColour);
  std::strcpy(title_line, "Cobalt Den ");
  std::strcat(title_line, board_phone_dotted);
  write_line(title_line);
  disable_interrupts();
  fade_in_colour_one();
  enable_interrupts();
  paint_attributes(1, 1, 40, kWhite);
  set_dac(kFadeColour, 0, 0, 0);

  paint_attributes(1, 41, 80, kFadeColour);
  paint_attributes(2, 1, 80, kFadeColour);
  write_line("intr0 by: Lanternfox");
  write_line("anSee by: O Orvisto");
  disable_interrupts();
  fade_in_colour_one();
  set_dac(kFadeColour, 0, 0, 44);
  enable_interrupts();
  paint_attributes(1, 41, 80, kWhite);
  paint_attributes(2, 1, 80, kWhite);

  show_cursor();
  bios_cancel_event_wait();
}

}  // namespace bbsintro
