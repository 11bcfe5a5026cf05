// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/wav.cpp: the RIFF header written by hand: it is 44 fixed bytes.
#include "platform/capture/wav.h"

#include "platform/capture/little_endian.h"
#include "platform/process/atomic_file.h"

namespace pc {
namespace {

// Builds a whole WAVE file in memory, header first and then the samples, and hands it to an atomic
// file write. Tags go out as four bytes without a terminator, which is why "fmt " needs its space.
void put_tag(std::vector<uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(tag[i]));
}

}  // namespace

std::vector<uint8_t> encode_wav(const std::vector<int16_t>& samples, int rate_hz) {
  const auto data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  out.reserve(44 + data_bytes);
  put_tag(out, "RIFF");
  // The RIFF size leaves out the first 8 bytes, so 44 - 8 = 36 plus the data: 3 samples give 6
  // data bytes, a size of 42 and a file of 50 bytes.
  record::append_le32(out, 36 + data_bytes);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  record::append_le32(out, 16);
  record::append_le16(out, 1);  // PCM
  record::append_le16(out, 1);  // mono
  record::append_le32(out, static_cast<uint32_t>(rate_hz));
  // Bytes a second, two for each mono sample: 44100 Hz gives 88200.
  record::append_le32(out, static_cast<uint32_t>(rate_hz) * 2);
  record::append_le16(out, 2);
  record::append_le16(out, 16);
  put_tag(out, "data");
  record::append_le32(out, data_bytes);
  for (int16_t s : samples) record::append_le16(out, static_cast<uint16_t>(s));
  return out;
}

bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate_hz,
               std::string* error) {
  const auto bytes = encode_wav(samples, rate_hz);
  return write_file_atomically(path, bytes.data(), bytes.size(), error);
}

}  // namespace pc
