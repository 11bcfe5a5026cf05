// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/standard_options.h: what every program and tool of the project answers to
// --help and --version.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pc {

// "NAME (Kelvra) VERSION", then the copyright, the licence and the warranty, as GNU programs
// answer --version.
std::string version_text(std::string_view name);

// `text` on standard output, and the status to end with: 0, or 1 when standard output could not
// take it (said on standard error).
int write_answer(std::string_view text);

// --help (or -h) or --version anywhere among the arguments: write_answer of `help` or of
// version_text(name). Nothing when neither is there.
std::optional<int> answer_help_or_version(int argc, char** argv, std::string_view name,
                                          std::string_view help);

}  // namespace pc
