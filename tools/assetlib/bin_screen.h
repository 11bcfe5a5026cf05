// SPDX-License-Identifier: GPL-2.0-or-later
// bin_screen.h: raw screens (.bin): 160 bytes a row, character and attribute, optional SAUCE.
#pragma once

#include <string>

#include "tools/assetlib/file_io.h"
#include "tools/assetlib/screen.h"
#include "tools/sauce/sauce.h"

namespace assets {

// The data must be whole rows (a multiple of 160 bytes) and at most rows rows; fewer rows are
// filled with unwritten cells. A SAUCE record at the end is left out (its TFlags bit 0 gives
// iCE colours). Throws AssetError.
Screen parse_bin(const Bytes& data, int rows, const std::string& name);

// The cells, then a SAUCE record (DataType 5, FileType 40 for 80 columns, TFlags bit 0 from
// screen.ice, the rest of TFlags, the font and the text fields from meta):
// parse_bin(write_bin(s, m)) == s.
Bytes write_bin(const Screen& screen, const sauce::Record& meta);

}  // namespace assets
