// SPDX-License-Identifier: GPL-2.0-or-later
// kit/field_input.h: the one-line field editor, in its handle and answer variants.
#pragma once

#include <cstdint>

// buffer holds at least width + 1 bytes.
void input_handle(int16_t width, char* buffer);
void input_field(int16_t width, char* buffer);
