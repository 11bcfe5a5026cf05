// SPDX-License-Identifier: GPL-2.0-or-later
// application_layout.h: the application file as its format describes it, for the tests to predict
// a file byte for byte: the kinds, the answers of one application, the banner and answer lines.
#pragma once

#include <string>

namespace appterm_test {

// What is typed into a field, and the value the field keeps of it.
struct Answer {
  std::string keys;
  std::string value;
};

enum class Kind { coder, distro, artist };

struct Application {
  Kind kind;
  Answer handle, real_name, age, inet_address, address;
  Answer kind_answers[6];
  Answer reasons[4];
};

// The menu keys that move the highlight from its start to the kind's label.
std::string menu_keys(Kind kind);
std::string file_name(Kind kind);
// Lines 1 to 24: the banner and the empty line after it.
std::string banner_part();
// Lines 25 to 41: the labelled answers, the heading and the reasons; each value ends at its first
// 0.
std::string answers_part(const Application& a);

}  // namespace appterm_test
