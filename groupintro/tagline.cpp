// SPDX-License-Identifier: GPL-2.0-or-later
// groupintro/tagline.cpp: the tagline on the bottom row with its highlight bouncing to and fro.
#include <cstdint>
#include <cstring>

#include "groupintro/groupintro.h"
#include "platform/machine/pc.h"

namespace groupintro {
namespace {

const char tagline[] = "   iN zORB wE tRUST   ";

}  // namespace

void bounce_tagline() {
  console_hide_cursor();
  int16_t position = 1;
  int16_t direction = 1;
  while (!bios_key_waiting()) {
    const int16_t length = static_cast<int16_t>(std::strlen(tagline));
    const int16_t start = static_cast<int16_t>((80 - length) / 2);

    console_set_color(2);
    console_set_background(0);
    console_goto(start, 25);
    console_write(tagline);

    console_set_color(11);
    console_set_background(2);
    console_goto(start + position, 25);
    console_put_char(static_cast<uint8_t>(tagline[position]));

    delay_ms(50);

    // The turn is tested after the move, so both outermost blanks get their frame.
    position = static_cast<int16_t>(position + direction);
    if (position > length - 2) direction = static_cast<int16_t>(-direction);
    if (position < 1) direction = static_cast<int16_t>(-direction);
  }
  dos_read_key();
  console_normal_cursor();
}

}  // namespace groupintro
