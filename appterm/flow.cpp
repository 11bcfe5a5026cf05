// SPDX-License-Identifier: GPL-2.0-or-later
// appterm/flow.cpp: the run from start-up to the farewell: title, main menu, dispatch, closing.
#include <cstdint>
#include <cstring>

#include "appterm/appterm.h"
#include "assets/appterm_assets.h"
#include "assets/kit_assets.h"
#include "kit/palette.h"
#include "kit/screen.h"
#include "kit/typing.h"
#include "platform/machine/pc.h"

namespace appterm {
namespace {

// Shade, eleven characters of text, shade: 13 characters each.
const char* const menu_labels[4] = {
    "\xB0   Coder!  \xB2",
    "\xB1   Distro  \xB2",
    "\xB2   Artist  \xB1",
    "\xB2    Quit   \xB0",
};
const int16_t menu_entries = 4;
const int16_t quit_index = 3;
const int menu_column = 35;
const int menu_first_row = 10;

const uint8_t key_enter = 13;
// The arrows' scan codes, which are also the character codes of upper-case H and P.
const uint8_t key_up = 72;
const uint8_t key_down = 80;

// The cells the menu wipe blanks: its band is not a rectangle.
struct BandRow {
  int row;
  int first_column;
  int last_column;
};
const BandRow menu_band[4] = {{10, 3, 79}, {11, 2, 78}, {12, 3, 79}, {13, 3, 79}};

const unsigned marquee_step_ms = 25;

void write_label(int16_t index, int background) {
  console_set_color(9);
  console_set_background(background);
  console_goto(menu_column, menu_first_row + index);
  console_write(menu_labels[index]);
}

void white_flash() {
  fade_palette(1, white_palette);
  fade_palette(1, saved_palette);
}

// One full cycle of the greeting over row 14; a key ends it and is taken, both halves of an
// extended key included, so nothing of it is left for the prompt.
void run_closing_marquee() {
  const int32_t length = (int32_t)strnlen(marquee_text, sizeof marquee_text);
  for (int32_t step = 0; step < length + 161; step++) {
    if (bios_key_waiting()) {
      if (dos_read_key() == 0) dos_read_key();
      return;
    }
    marquee_step();
    delay_ms(marquee_step_ms);
  }
}

void run_closing_sequence() {
  set_text_mode();
  fade_palette(1, black_palette);
  console_clear();
  fade_palette(1, saved_palette);
  rise_screen(farewell_image);
  white_flash();
  run_closing_marquee();
}

}  // namespace

int16_t run_menu() {
  console_hide_cursor();
  console_set_color(9);
  console_set_background(0);
  for (int16_t index = 0; index < menu_entries; index++) {
    console_goto(menu_column, menu_first_row + index);
    console_write(menu_labels[index]);
    console_put_char(' ');
  }
  int16_t current = 0;
  write_label(current, 7);

  uint8_t key = 0;
  while (key != key_enter) {
    if (key == key_up) {
      write_label(current, 0);
      current--;
      if (current < 0) current = menu_entries - 1;
      write_label(current, 7);
    }
    if (key == key_down) {
      write_label(current, 0);
      current++;
      if (current > menu_entries - 1) current = 0;
      write_label(current, 7);
    }
    key = dos_read_key();
  }

  console_set_color(9);
  console_set_background(0);
  for (const BandRow& band : menu_band) {
    console_goto(band.first_column, band.row);
    for (int column = band.first_column; column <= band.last_column; column++)
      console_put_char(' ');
  }
  console_normal_cursor();
  return current;
}

int program_main() {
  load_font(screen_font);
  capture_palettes();
  rise_screen(title_image);
  delay_ms(1750);
  sink_screen(title_image);
  rise_screen(menu_image);
  white_flash();

  const int16_t choice = run_menu();
  if (choice != quit_index) run_application(static_cast<ApplicationKind>(choice));

  run_closing_sequence();
  return report_file_failure() ? 1 : 0;
}

}  // namespace appterm
