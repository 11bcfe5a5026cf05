// SPDX-License-Identifier: GPL-2.0-or-later
// typed_keys_program.cpp: a program for the real-time hosts' key tests: it takes the first key,
// is busy for a while (keys pile up meanwhile), then writes every key's ASCII code to standard
// output up to and including an Enter.
#include "platform/machine/host.h"
#include "platform/machine/pc.h"

namespace {

int typed_keys() {
  char code = static_cast<char>(bios_read_key() & 0xFF);
  delay_ms(300);
  for (;;) {
    dos_write_stdout(&code, 1);
    if (code == '\r') return 0;
    code = static_cast<char>(bios_read_key() & 0xFF);
  }
}

}  // namespace

int main(int argc, char** argv) { return pc::start_program(argc, argv, typed_keys); }
