// SPDX-License-Identifier: GPL-2.0-or-later
// manifest.h: a program's asset list (its rules file): which file becomes which constant, and the
// rules each must meet. One rules file per program is the one place where its layout rules stand.
//
// Statements start in column 1; the lines under a statement that are indented belong to it.
// '#' starts a comment line; file names are relative to the rules file's folder.
//   header assets/x.h                 the declarations the generated source includes
//   uses board FILE                   reads the board details for $board_phone,
//                                     $board_phone_dotted and $board_phone_dashed in texts
//   board FILE                        defines board_phone and board_phone_dotted (and the
//                                     variables above)
//   picture NAME FILE ROWS            a ScreenImage<ROWS>; NAME may be array[index]
//     <layout rules, see layout_rules.h>
//   font NAME FILE                    a 4096-byte 8x16 character set (glyph sheet or PSF);
//                                     glyphs 0, 32 and 255 empty, 219 full
//   marquee NAME FILE length N        char NAME[N + 1]: one line of N characters 32-126
//   scroller NAME FILE length N       uint8_t NAME[N]: one line of N CP437 characters, none below
//   32 banner NAME FILE                  const char* const NAME[lines]: CP437 lines
//     widths W1 W2 ...                exact width of each line
//     characters [ascii] C1 C2 ...    the allowed characters (ascii: 32-126)
#pragma once

#include <string>
#include <vector>

#include "tools/assetlib/asset_error.h"

namespace assets {

struct CompileResult {
  std::string source;               // the generated C++ source
  std::vector<std::string> inputs;  // every file read, for the build's dependencies
  std::vector<AssetError> errors;   // every broken asset or rule; no source when not empty
};

// standard_font: the standard 8x16 font file, used by glyph sheets that say "base standard".
// Errors in the rules file itself are thrown; errors in the assets are collected.
CompileResult compile_manifest(const std::string& rules_path, const std::string& standard_font);

}  // namespace assets
