// SPDX-License-Identifier: GPL-2.0-or-later
// tests/programs/runner/test_programs.cpp: small DOS programs that exercise each service
// headless-run captures.
#include "tests/programs/runner/test_programs.h"

#include <cstdio>
#include <cstring>

#include "platform/machine/pc.h"

namespace runner_test {
namespace {

void print(const char* text) { dos_write_stdout(text, std::strlen(text)); }

// A line of the key log: virtual time, then what the program saw.
void log_line(const char* what, unsigned a, unsigned b) {
  char line[96];
  std::snprintf(line, sizeof line, "%llu %s %02X %02X\n",
                static_cast<unsigned long long>(clock_us()), what, a, b);
  print(line);
}

}  // namespace

// Text in colours, a line-graphics row, a line on standard output, status 7.
int screen_program() {
  console_set_color(14);
  console_set_background(1);
  console_goto(3, 2);
  console_write("Hello");
  console_set_color(7);
  console_set_background(0);
  console_goto(1, 4);
  for (int i = 0; i < 5; ++i) console_put_char(0xC4);  // a line the ninth column joins up
  console_goto(10, 5);
  print("out\r\n");
  delay_ms(1000);
  console_goto(1, 7);
  console_write("later");
  return 7;
}

// Every keystroke with its time, ascii and scan, until the script runs out.
int key_log_program() {
  for (;;) {
    const uint16_t key = bios_read_key();
    log_line("key", key & 0xFF, key >> 8);
  }
}

// Port 0x60 sampled every millisecond for 400 ms; each change logged.
int port_log_program() {
  uint8_t last = inp(0x60);
  for (int ms = 0; ms < 400; ++ms) {
    const uint8_t now = inp(0x60);
    if (now != last) log_line("port", now, 0);
    last = now;
    delay_ms(1);
  }
  while (bios_key_waiting()) {
    const uint16_t key = bios_read_key();
    log_line("key", key & 0xFF, key >> 8);
  }
  return 0;
}

// A file in the current directory, then dos_exit with a status of its own.
int file_program() {
  const int handle = dos_create("RESULT.TXT");
  if (handle < 0) return 1;
  const char text[] = "written by the test program\r\n";
  dos_write(handle, text, sizeof text - 1);
  dos_close(handle);
  dos_exit(42);
}

// Never ends by itself.
int forever_program() {
  for (;;) delay_ms(100);
}

// A tone, the 80x60 mode with a user glyph, text on the last row.
int tone_program() {
  speaker_tone(1000);
  delay_ms(200);
  speaker_off();
  bios_set_video_mode(0x26);
  uint8_t glyph[8] = {0xFF, 0x81, 0x81, 0x81, 0x81, 0x81, 0x81, 0xFF};
  bios_load_user_font(glyph, 8, 0, 1, 'A');
  console_goto(1, 60);
  console_write("A at the bottom");
  delay_ms(100);
  return 0;
}

// Waits for one key, then ends with status 0.
int one_key_program() {
  console_write("press a key");
  dos_read_key();
  console_write(" thanks");
  return 0;
}

}  // namespace runner_test
