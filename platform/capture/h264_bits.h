// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/h264_bits.h: the bit-level syntax of H.264: fixed and Exp-Golomb codes, and
// NAL units packed for an MP4-style stream (a 4-byte length before each).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace record {

// Writes a raw byte sequence payload, most significant bit first.
class BitWriter {
 public:
  void put(uint32_t value, int bits);  // the low `bits` bits of value, 0 <= bits <= 32
  void put_ue(uint32_t value);         // ue(v): unsigned Exp-Golomb
  void put_se(int32_t value);          // se(v): signed Exp-Golomb
  void align_with_zeros();
  // Appends bytes at a byte boundary (call align_with_zeros first).
  void put_aligned_bytes(const uint8_t* bytes, size_t size);
  // rbsp_trailing_bits: a stop bit, then zeros to the byte boundary.
  void finish();
  bool aligned() const { return pending_bits_ == 0; }
  const std::vector<uint8_t>& bytes() const { return bytes_; }
  void clear();

 private:
  std::vector<uint8_t> bytes_;
  uint64_t pending_ = 0;  // bits not yet in bytes_, right-aligned
  int pending_bits_ = 0;
};

// Appends one NAL unit: its length (4 bytes, big-endian), its header and the payload with the
// emulation-prevention bytes inserted.
void append_nal(std::vector<uint8_t>& out, int ref_idc, int type, const std::vector<uint8_t>& rbsp);

}  // namespace record
