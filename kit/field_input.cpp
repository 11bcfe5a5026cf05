// SPDX-License-Identifier: GPL-2.0-or-later
// kit/field_input.cpp: the one-line field editor behind the handle and the answers.
#include "kit/field_input.h"

#include "platform/machine/pc.h"

struct FieldLook {
  int echo_colour;
  int deletion_colour;
  int background;  // -1: the current background is kept
  uint8_t filler;
};

static const FieldLook handle_look = {11, 0, 1, '.'};
static const FieldLook answer_look = {9, 1, -1, ' '};

static void set_look(int colour, const FieldLook& look) {
  console_set_color(colour);
  if (look.background >= 0) console_set_background(look.background);
}

static void edit_field(int16_t width, char* buffer, const FieldLook& look) {
  console_hide_cursor();
  int16_t count = 0;
  for (;;) {
    while (!dos_key_waiting()) {
    }
    uint8_t code = dos_read_key();
    // Stored before it is looked at; count never exceeds width, so this stays within the buffer.
    buffer[count] = (char)code;
    if (code == 8) {
      if (count != 0) {
        count--;
        buffer[count] = 0;
        set_look(look.deletion_colour, look);
        console_put_char(8);
        console_put_char(look.filler);
        console_put_char(8);
      }
    } else if (code == 13) {
      buffer[count] = 0;
      break;
    } else if (count < width) {
      set_look(look.echo_colour, look);
      console_put_char(code);
      count++;
    }
  }
  console_normal_cursor();
}

void input_handle(int16_t width, char* buffer) { edit_field(width, buffer, handle_look); }

void input_field(int16_t width, char* buffer) { edit_field(width, buffer, answer_look); }
