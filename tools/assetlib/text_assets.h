// SPDX-License-Identifier: GPL-2.0-or-later
// text_assets.h: the programs' texts (marquee, advertisement, banner, board details), checked.
//
// Text files are UTF-8 and become CP437 (see cp437.h). Lines end with LF or CR LF; a line end
// after the last line is optional. Errors name the line and column (in characters).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "tools/assetlib/file_io.h"

namespace assets {

std::vector<Bytes> text_lines(const Bytes& cp437);

// One line of exactly length characters, each in [lowest, highest].
Bytes single_line_text(const Bytes& cp437, const std::string& name, int length, int lowest,
                       int highest);

// The banner: lines of exactly the given widths, each character either printable ASCII (when
// ascii is set) or one of extra, and no blank at the end of a line.
std::vector<Bytes> banner_text(const Bytes& cp437, const std::string& name,
                               const std::vector<int>& widths, bool ascii,
                               const std::vector<uint8_t>& extra);

// The board's details file: one line of ten digits (blanks around it are allowed).
struct BoardDetails {
  std::string phone;         // "dddddddddd"
  std::string phone_dotted;  // "ddd.ddd.dddd"
  std::string phone_dashed;  // "ddd-ddd-dddd"
};
BoardDetails board_details(const Bytes& cp437, const std::string& name);

}  // namespace assets
