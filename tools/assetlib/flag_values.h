// SPDX-License-Identifier: GPL-2.0-or-later
// flag_values.h: a converter's command line of "--flag value" pairs, read against the flags it
// knows.
#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace assets {

// The value of each flag given (the last one where a flag comes twice); nothing when the line
// holds anything else: a flag not in known, a flag without its value, a stray word.
std::optional<std::map<std::string, std::string>> flag_values(
    int argc, const char* const* argv, std::initializer_list<std::string_view> known);

}  // namespace assets
