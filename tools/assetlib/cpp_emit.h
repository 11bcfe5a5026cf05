// SPDX-License-Identifier: GPL-2.0-or-later
// cpp_emit.h: writing constant data as C++ source for the build.
#pragma once

#include <string>
#include <vector>

#include "tools/assetlib/file_io.h"

namespace assets {

// A byte array initialiser "{0x00, ...}", 16 values a line.
std::string byte_list(const Bytes& data);

// A C++ string literal holding the bytes exactly (octal escapes for anything but plain ASCII).
std::string string_literal(const Bytes& text);

// A complete generated source: the header line, the include and the given definitions.
std::string generated_source(const std::string& what, const std::string& include,
                             const std::vector<std::string>& definitions);

}  // namespace assets
