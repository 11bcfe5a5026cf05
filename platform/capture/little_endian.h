// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/little_endian.h: the little-endian fields of the formats written by hand
// (RIFF, VGM, DRO, GIF blocks), whatever the machine's own byte order.
#pragma once

#include <cstdint>
#include <vector>

namespace record {

inline void store_le16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

inline void store_le32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

inline uint32_t load_le16(const uint8_t* at) { return at[0] | static_cast<uint32_t>(at[1]) << 8; }

inline void append_le16(std::vector<uint8_t>& out, uint32_t value) {
  out.resize(out.size() + 2);
  store_le16(&out[out.size() - 2], value);
}

inline void append_le32(std::vector<uint8_t>& out, uint32_t value) {
  out.resize(out.size() + 4);
  store_le32(&out[out.size() - 4], value);
}

}  // namespace record
