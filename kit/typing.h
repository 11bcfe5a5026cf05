// SPDX-License-Identifier: GPL-2.0-or-later
// kit/typing.h: human-like typing, the steady wipe, the marquee and their random generator.
#pragma once

#include <cstdint>

extern int32_t marquee_pos;   // -80 at start
extern uint32_t random_seed;  // 1 at start

void type_human(int16_t colour, const char* text);
void type_and_erase(const char* text, int16_t pace, int16_t hold);
void marquee_step();
int16_t next_random();
