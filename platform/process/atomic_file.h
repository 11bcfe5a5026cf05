// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/atomic_file.h: writing an output file so that the old one stays until the new
// one is complete.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

namespace pc {

// Writes through fill into a temporary file beside path, then renames it over path. When fill
// fails or the data cannot be kept, the temporary file is removed, path is left as it was, and
// error (when given) names the file and the reason.
bool write_file_atomically(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                           std::string* error = nullptr);

// The same for bytes already in memory.
bool write_file_atomically(const std::string& path, const void* bytes, size_t size,
                           std::string* error = nullptr);

}  // namespace pc
