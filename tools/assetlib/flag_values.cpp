// SPDX-License-Identifier: GPL-2.0-or-later
// flag_values.cpp: "--flag value" command lines.
#include "tools/assetlib/flag_values.h"

#include <algorithm>

namespace assets {

// Reads the command line in steps of two and gives up at the first unknown flag, so a caller gets
// the full map or nothing.
std::optional<std::map<std::string, std::string>> flag_values(
    int argc, const char* const* argv, std::initializer_list<std::string_view> known) {
  // argv[0] counts too, so two whole pairs make argc 5.
  if (argc < 1 || argc % 2 == 0) return std::nullopt;
  std::map<std::string, std::string> values;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view flag = argv[i];
    if (std::find(known.begin(), known.end(), flag) == known.end()) return std::nullopt;
    values[std::string(flag)] = argv[i + 1];
  }
  return values;
}

}  // namespace assets
