// SPDX-License-Identifier: GPL-2.0-or-later
// file_io.h: reading whole files and replacing files safely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

using Bytes = std::vector<uint8_t>;

// The most read_file takes in: more than any picture, font, module or score needs.
constexpr size_t kMaxInputBytes = 16u << 20;

// Throws AssetError naming the file when it cannot be read (SystemFault for a read error), is a
// folder, or is longer than limit.
Bytes read_file(const std::string& path, size_t limit = kMaxInputBytes);

// Writes to a temporary file beside path and renames it over path, so a failed write leaves the
// old file intact. Throws SystemFault on failure.
void write_file(const std::string& path, const Bytes& data);
void write_file(const std::string& path, const std::string& text);

// The last path component, used to name files in messages.
std::string base_name(const std::string& path);

}  // namespace assets
