// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/standard_options.cpp: the --help and --version answers.
#include "platform/process/standard_options.h"

#include <cstdio>

namespace pc {

// Scans the arguments for a request for help or the version, prints the text and hands back an
// exit status. The optional result separates answered from not asked: a status of 0 still holds a
// value, so callers must test for presence, not for zero.
std::string version_text(std::string_view name) {
  return std::string(name) + " (Kelvra) " KELVRA_VERSION
                             "\n"
                             "Copyright (C) 2026 The Kelvra developers\n"
                             "License GPLv2+: GNU GPL version 2 or later "
                             "<https://gnu.org/licenses/old-licenses/gpl-2.0.html>.\n"
                             "This is free software: you are free to change and redistribute it.\n"
                             "There is NO WARRANTY, to the extent permitted by law.\n";
}

int write_answer(std::string_view text) {
  // Output may be buffered, so without the flush a full disk could go unnoticed here and the
  // status would be 0.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::perror("standard output");
    return 1;
  }
  return 0;
}

std::optional<int> answer_help_or_version(int argc, char** argv, std::string_view name,
                                          std::string_view help) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // The first match wins: "--version -h" prints the version alone.
    if (arg == "--help" || arg == "-h") return write_answer(help);
    if (arg == "--version") return write_answer(version_text(name));
  }
  return std::nullopt;
}

}  // namespace pc
