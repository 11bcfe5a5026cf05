// SPDX-License-Identifier: GPL-2.0-or-later
// ansi_reader.h: ANSI-BBS pictures (.ans, CP437) read into text cells.
//
// Understood: printable bytes (every byte but ESC, CR, LF, BEL, BS, TAB and the end byte 0x1A
// is a CP437 glyph), CR, LF (also returns to column 1), wrap after column 80 (deferred: a CR or
// LF right after column 80 does not add a row), CSI m with 0, 1, 5, 7, 22, 25, 27, 30-37, 39,
// 40-47, 49; CSI A/B/C/D (default 1), CSI H/f (default 1;1), CSI s/u, CSI K (0), CSI 2J,
// CSI ?7h/l and ?33h/l (accepted and ignored); the end byte 0x1A and the SAUCE record (TInfo1
// width, TInfo2 rows, TFlags bit 0 iCE colours). Anything else is an error at its line and
// column. Cells never written stay blank, light grey on black (0x20, 0x07). Bold sets attribute
// bit 3; blink sets bit 7, which with iCE colours means a bright background.
#pragma once

#include <string>

#include "tools/assetlib/file_io.h"
#include "tools/assetlib/screen.h"
#include "tools/sauce/sauce.h"

namespace assets {

struct AnsiPicture {
  Screen screen;
  std::optional<sauce::Record> sauce;
  int rows_drawn = 0;  // one past the lowest row that received a cell
};

// rows: the picture's height; drawing below it is an error. name is used in errors.
AnsiPicture parse_ansi(const Bytes& data, int rows, const std::string& name);

}  // namespace assets
