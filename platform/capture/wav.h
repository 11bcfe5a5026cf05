// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/wav.h: mono 16-bit PCM as a RIFF WAVE file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pc {

// The whole file: a 44-byte header and the samples, little-endian.
std::vector<uint8_t> encode_wav(const std::vector<int16_t>& samples, int rate_hz);
bool write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate_hz,
               std::string* error);

}  // namespace pc
