// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/h264_bits.cpp: bits into bytes through a 64-bit accumulator; start-code
// emulation prevention.
#include "platform/capture/h264_bits.h"

#include <bit>

namespace record {

void BitWriter::put(uint32_t value, int bits) {
  if (bits == 0) return;
  pending_ = (pending_ << bits) | (value & (bits == 32 ? 0xFFFFFFFFu : ((1u << bits) - 1)));
  pending_bits_ += bits;
  while (pending_bits_ >= 8) {
    pending_bits_ -= 8;
    bytes_.push_back(static_cast<uint8_t>(pending_ >> pending_bits_));
  }
}

void BitWriter::put_ue(uint32_t value) {
  const uint64_t code = static_cast<uint64_t>(value) + 1;
  const int length = 64 - std::countl_zero(code);
  put(0, length - 1);
  if (length > 32) {
    put(static_cast<uint32_t>(code >> 32), length - 32);
    put(static_cast<uint32_t>(code), 32);
  } else {
    put(static_cast<uint32_t>(code), length);
  }
}

void BitWriter::put_se(int32_t value) {
  const int64_t v = value;
  put_ue(static_cast<uint32_t>(v > 0 ? 2 * v - 1 : -2 * v));
}

void BitWriter::align_with_zeros() {
  if (pending_bits_ > 0) put(0, 8 - pending_bits_);
}

void BitWriter::put_aligned_bytes(const uint8_t* bytes, size_t size) {
  bytes_.insert(bytes_.end(), bytes, bytes + size);
}

void BitWriter::finish() {
  put(1, 1);
  align_with_zeros();
}

void BitWriter::clear() {
  bytes_.clear();
  pending_ = 0;
  pending_bits_ = 0;
}

void append_nal(std::vector<uint8_t>& out, int ref_idc, int type,
                const std::vector<uint8_t>& rbsp) {
  const size_t length_at = out.size();
  out.resize(length_at + 4);
  out.push_back(static_cast<uint8_t>((ref_idc << 5) | type));
  // Two zero bytes followed by a byte of 0-3 would read as a start code or its like: a 3 goes
  // between them.
  int zeros = 0;
  for (const uint8_t byte : rbsp) {
    if (zeros == 2 && byte <= 3) {
      out.push_back(3);
      zeros = 0;
    }
    out.push_back(byte);
    zeros = byte == 0 ? zeros + 1 : 0;
  }
  const size_t length = out.size() - length_at - 4;
  for (int i = 0; i < 4; ++i) out[length_at + i] = static_cast<uint8_t>(length >> (8 * (3 - i)));
}

}  // namespace record
