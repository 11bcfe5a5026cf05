// SPDX-License-Identifier: GPL-2.0-or-later
// file_io.h: reading whole files and replacing files safely.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

using Bytes = std::vector<uint8_t>;

// Throws AssetError naming the file when it cannot be read.
Bytes read_file(const std::string& path);

// Writes to a temporary file beside path and renames it over path, so a failed write leaves the
// old file intact. Throws AssetError on failure.
void write_file(const std::string& path, const Bytes& data);
void write_file(const std::string& path, const std::string& text);

// The last path component, used to name files in messages.
std::string base_name(const std::string& path);

}  // namespace assets
