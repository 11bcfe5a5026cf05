// SPDX-License-Identifier: GPL-2.0-or-later
// bbsintro/services.cpp: video mode, cursor, retrace, DAC, pauses, copies, key port, stdout.
#include "bbsintro/services.h"

#include <cstring>

#include "platform/machine/pc.h"

namespace bbsintro {

namespace {
constexpr uint16_t kCrtStatus = 0x3DA;
constexpr uint8_t kVerticalRetrace = 0x08;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
constexpr uint16_t kKeyboardData = 0x60;

// Room for the longest credit line and its line end.
char line_buffer[128];
}  // namespace

void set_video_mode(uint8_t mode) { bios_set_video_mode(mode); }

void hide_cursor() { bios_set_cursor_shape(0x20, 0); }

void show_cursor() { bios_set_cursor_shape(6, 7); }

void wait_retrace() {
  while ((inp(kCrtStatus) & kVerticalRetrace) == 0) {
  }
  while ((inp(kCrtStatus) & kVerticalRetrace) != 0) {
  }
}

void set_dac(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  outp(kDacWriteIndex, index);
  outp(kDacData, red);
  outp(kDacData, green);
  outp(kDacData, blue);
}

// The BIOS wait is issued twice with the same count, so one call pauses 2 x n microseconds.
void pause_us(uint16_t n) {
  bios_wait_us(n);
  bios_wait_us(n);
}

// Odd byte first, then a 2-byte unit, then 4-byte units: the shape of a rep movsd copy.
void block_copy(const uint8_t* source, uint8_t* destination, uint16_t count) {
  if (count & 1) {
    *destination++ = *source++;
  }
  if (count & 2) {
    std::memcpy(destination, source, 2);
    destination += 2;
    source += 2;
  }
  for (uint16_t units = static_cast<uint16_t>(count >> 2); units > 0; --units) {
    std::memcpy(destination, source, 4);
    destination += 4;
    source += 4;
  }
}

bool key_down() { return inp(kKeyboardData) < 0x80; }

// A line and its DOS line end in one write; a failed write ends the program at once.
void write_line(const char* text) {
  size_t length = std::strlen(text);
  if (length > sizeof line_buffer - 3) {
    length = sizeof line_buffer - 3;
  }
  std::memcpy(line_buffer, text, length);
  line_buffer[length] = '\r';
  line_buffer[length + 1] = '\n';
  if (!dos_write_stdout(line_buffer, length + 2)) {
    char message[256];
    std::strcpy(message, "bbsintro: cannot write to standard output: ");
    const char* reason = dos_error_text();
    std::strncat(message, reason != nullptr ? reason : "write failed",
                 sizeof message - std::strlen(message) - 1);
    dos_write_stderr(message);
    dos_exit(1);
  }
}

}  // namespace bbsintro
