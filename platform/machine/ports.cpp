// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/ports.cpp: the I/O port space: each port to the service that answers it.
#include "platform/machine/machine_state.h"

uint8_t inp(uint16_t port) {
  pc::Machine::State& s = pc::current_state();
  switch (port) {
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9: return pc::dac_read(s, port);
    case 0x3DA: return pc::crt_status_read(s);
    case 0x60: return s.keyboard.port60;
    default: return 0xFF;
  }
}

void outp(uint16_t port, uint8_t value) {
  pc::Machine::State& s = pc::current_state();
  switch (port) {
    case 0x3C6:
    case 0x3C7:
    case 0x3C8:
    case 0x3C9: pc::dac_write(s, port, value); break;
    case 0x3DA:
      // The feature control register in colour modes: nothing here uses it, but it takes time.
      pc::charge_port_access(s);
      break;
    default: break;
  }
}
