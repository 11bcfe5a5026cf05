// SPDX-License-Identifier: GPL-2.0-or-later
// cpp_emit.cpp: C++ source text for constant data.
#include "tools/assetlib/cpp_emit.h"

#include <cstdio>

namespace assets {

std::string byte_list(const Bytes& data) {
  std::string out = "{";
  char hex[8];
  for (size_t i = 0; i < data.size(); ++i) {
    if (i % 16 == 0) out += "\n    ";
    std::snprintf(hex, sizeof hex, "0x%02X,", data[i]);
    out += hex;
  }
  return out + "\n}";
}

std::string string_literal(const Bytes& text) {
  std::string out = "\"";
  char oct[8];
  for (uint8_t c : text) {
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      out += char(c);
    } else {
      std::snprintf(oct, sizeof oct, "\\%03o", c);
      out += oct;
    }
  }
  return out + "\"";
}

std::string generated_source(const std::string& what, const std::string& include,
                             const std::vector<std::string>& definitions) {
  std::string out = "// " + what + " (generated at build time; do not edit).\n";
  out += "#include \"" + include + "\"\n\n#include <cstdint>\n\n";
  for (const auto& d : definitions) out += d + "\n\n";
  return out;
}

}  // namespace assets
