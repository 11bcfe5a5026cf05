// SPDX-License-Identifier: GPL-2.0-or-later
// ansi_writer.h: text cells written as an ANSI-BBS picture with a SAUCE record.
#pragma once

#include <string>

#include "tools/assetlib/file_io.h"
#include "tools/assetlib/screen.h"
#include "tools/sauce/sauce.h"

namespace assets {

// The written file reads back (parse_ansi) to exactly the same cells. Cells holding a byte that
// an ANSI file cannot carry as a glyph (7, 8, 9, 10, 13, 26, 27) throw AssetError naming the
// cell; such pictures need the .bin form. The file reads the same in readers that wrap at once
// after the 80th column and in those that wait for the next character. The SAUCE record gets
// DataType 1, FileType 1, TInfo1 80, TInfo2 the row count and TFlags bit 0 from screen.ice;
// the rest of TFlags (letter spacing), the font name, title, author, group and date come from
// meta.
Bytes write_ansi(const Screen& screen, const sauce::Record& meta, const std::string& name);

}  // namespace assets
