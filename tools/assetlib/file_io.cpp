// SPDX-License-Identifier: GPL-2.0-or-later
// file_io.cpp: whole-file reads and write-then-rename replacement.
#include "tools/assetlib/file_io.h"

#include <algorithm>

#include "platform/process/atomic_file.h"
#include "platform/process/bounded_read.h"
#include "tools/assetlib/asset_error.h"

namespace assets {

// Whole-file input and output that turns the platform layer's results into the asset error types,
// so a tool's exit status tells bad input from a system failure.
Bytes read_file(const std::string& path, size_t limit) {
  Bytes data;
  std::string why;
  switch (pc::read_bounded_file(path, limit, data, &why)) {
    case pc::ReadFault::None: return data;
    case pc::ReadFault::Input: throw AssetError(path, 0, 0, why);
    // Leaves the switch for the SystemFault below it.
    case pc::ReadFault::System: break;
  }
  throw SystemFault(path, why);
}

void write_file(const std::string& path, const Bytes& data) {
  std::string error;
  // The message skips the first path.size() + 2 characters of error, the length of the path plus
  // ": ". The min keeps substr from throwing when error is shorter than that.
  if (!pc::write_file_atomically(path, data.data(), data.size(), &error))
    throw SystemFault(path, "cannot be written (" +
                                error.substr(std::min(error.size(), path.size() + 2)) +
                                "); the old file is left as it was");
}

void write_file(const std::string& path, const std::string& text) {
  write_file(path, Bytes(text.begin(), text.end()));
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace assets
