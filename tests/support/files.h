// SPDX-License-Identifier: GPL-2.0-or-later
// files.h: a whole file read or written in one call, for tests.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);
void write_file(const std::filesystem::path& path, const std::string& bytes);

}  // namespace test_support
