// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/vga_dac.cpp: the VGA DAC behind ports 0x3C6-0x3C9 and its power-on colour table.
#include "platform/machine/machine_state.h"

namespace pc {

namespace {
// Emulates the palette registers: a program picks an entry through one of the index ports, then
// moves its three colour bytes through the data port. One transfer counter serves reading and
// writing, so setting either index starts a new triple. Written bytes wait in a latch until the
// third completes the entry, and dac_write calls touch_video only when a stored value really
// changes.
constexpr uint16_t kPixelMask = 0x3C6;
constexpr uint16_t kReadIndex = 0x3C7;  // reads back the DAC state
constexpr uint16_t kWriteIndex = 0x3C8;
constexpr uint16_t kData = 0x3C9;
}  // namespace

// Entries 64 to 255 stay black.
std::array<std::array<uint8_t, 3>, 256> default_dac() {
  std::array<std::array<uint8_t, 3>, 256> dac{};
  for (int n = 0; n < 64; ++n) {
    auto level = [n](int high_bit, int low_bit) {
      // Each colour adds 42 for its high bit and 21 for its low one: entry 20 has bits 4 and 2
      // set, giving {42, 21, 0}.
      return static_cast<uint8_t>(((n >> high_bit) & 1) * 42 + ((n >> low_bit) & 1) * 21);
    };
    dac[static_cast<size_t>(n)] = {level(2, 5), level(1, 4), level(0, 3)};
  }
  return dac;
}

void load_default_dac(Machine::State& s) {
  s.video.dac = default_dac();
  s.video.pixel_mask = 0xFF;
  s.dac = DacState{};
  touch_video(s);
}

uint8_t dac_read(Machine::State& s, uint16_t port) {
  charge_port_access(s);
  DacState& dac = s.dac;
  switch (port) {
    case kPixelMask: return s.video.pixel_mask;
    case kReadIndex: return dac.read_mode ? 3 : 0;
    case kWriteIndex: return dac.write_index;
    default: {
      const uint8_t value = s.video.dac[dac.read_index][dac.transfer];
      if (++dac.transfer == 3) {
        dac.transfer = 0;
        ++dac.read_index;
      }
      return value;
    }
  }
}

void dac_write(Machine::State& s, uint16_t port, uint8_t value) {
  charge_port_access(s);
  DacState& dac = s.dac;
  switch (port) {
    case kPixelMask:
      if (s.video.pixel_mask != value) {
        s.video.pixel_mask = value;
        touch_video(s);
      }
      break;
    case kReadIndex:
      dac.read_index = value;
      dac.transfer = 0;
      dac.read_mode = true;
      break;
    case kWriteIndex:
      dac.write_index = value;
      dac.transfer = 0;
      dac.read_mode = false;
      break;
    default:
      // Components are six bits wide, so 0xFF is kept as 0x3F.
      dac.latch[dac.transfer] = static_cast<uint8_t>(value & 0x3F);
      if (++dac.transfer == 3) {
        dac.transfer = 0;
        auto& entry = s.video.dac[dac.write_index++];
        if (entry != dac.latch) {
          entry = dac.latch;
          touch_video(s);
        }
      }
      break;
  }
}

}  // namespace pc
