// SPDX-License-Identifier: GPL-2.0-or-later
// kit/typing.cpp: human-like typing, the steady wipe, the marquee on row 14 and the generator.
#include "kit/typing.h"

#include <cstring>

#include "assets/kit_assets.h"
#include "platform/machine/pc.h"

int32_t marquee_pos = -80;
uint32_t random_seed = 1;

// A linear congruential step modulo 2^32 that returns bits 16 to 30, so results run from 0 to
// 32767; seed 1 gives 346 first.
int16_t next_random() {
  random_seed = random_seed * 22695477u + 1u;
  return (int16_t)((random_seed >> 16) & 0x7FFF);
}

// A negative length would turn into an endless wait; it waits nothing instead.
static void wait_ms(int32_t ms) { delay_ms(ms > 0 ? (unsigned)ms : 0u); }

void type_human(int16_t colour, const char* text) {
  console_set_color(colour);
  for (const char* p = text; *p != 0; p++) {
    console_put_char((uint8_t)*p);
    int32_t r = next_random();
    // r stays below 32768, so each character waits 50 to 169 ms.
    wait_ms(50 + (120 * r) / 32768);
    if (*p == ' ') {
      int32_t r2 = next_random();
      // This scales r2 to 0 or 1, so about half of the spaces get a further 100 to 199 ms.
      if ((2 * r2) / 32768 == 0) {
        int32_t r3 = next_random();
        wait_ms(100 + (100 * r3) / 32768);
      }
    }
  }
}

void type_and_erase(const char* text, int16_t pace, int16_t hold) {
  console_hide_cursor();
  size_t n = strlen(text);
  wait_ms(pace);
  for (const char* p = text; *p != 0; p++) {
    console_put_char((uint8_t)*p);
    wait_ms(pace);
  }
  wait_ms(hold);
  for (size_t i = 0; i < n; i++) {
    console_put_char(8);
    wait_ms(5);
  }
  console_normal_cursor();
}

void marquee_step() {
  console_hide_cursor();
  console_set_background(0);
  console_set_color(9);
  int32_t length = (int32_t)strnlen(marquee_text, sizeof marquee_text);
  marquee_pos++;
  // At -80 the row is blank; at -78 the first character appears in column 78, and each later step
  // moves the text one column left.
  if (marquee_pos > length + 80) marquee_pos = -80;
  for (int c = 1; c <= 78; c++) {
    console_goto(c, 14);
    int32_t i = marquee_pos + c;
    console_put_char(i >= 0 && i < length ? (uint8_t)marquee_text[i] : (uint8_t)' ');
  }
  console_normal_cursor();
}
