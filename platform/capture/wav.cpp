// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/wav.cpp: the RIFF header written by hand: it is 44 fixed bytes.
#include "platform/capture/wav.h"

#include "platform/process/atomic_file.h"

namespace pc {
namespace {

void put_u32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void put_u16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}
void put_tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> encode_wav(const std::vector<int16_t>& samples, int rate_hz) {
  const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  put_u32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, 1);  // mono
  put_u32(out, static_cast<uint32_t>(rate_hz));
  put_u32(out, static_cast<uint32_t>(rate_hz) * 2);
  put_u16(out, 2);
  put_u16(out, 16);
  put_tag(out, "data");
  put_u32(out, data_bytes);
  for (int16_t s : samples) put_u16(out, static_cast<uint16_t>(s));
  return out;
}

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate_hz,
               std::string* error) {
  const auto bytes = encode_wav(samples, rate_hz);
  return write_file_atomically(path, bytes.data(), bytes.size(), error);
}

}  // namespace pc
