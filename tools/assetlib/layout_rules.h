// SPDX-License-Identifier: GPL-2.0-or-later
// layout_rules.h: the layout rules a program relies on in its pictures, and checking them.
//
// Rule lines (rows and columns 1-based, ranges inclusive; "row R" is "rows R-R"):
//   blank rows A-B [columns C-D]          blank cells: character 0, 32 or 255 (empty glyphs in
//                                         every character set used) on a black background
//   space outside rows A-B columns C-D    every cell outside the area is a space (32) on black
//   fill char N attr M                    every cell is exactly character N, attribute M
//   text row R column C "TEXT"            the characters TEXT stand there (any colours)
//   contains rows A-B "TEXT" ["TEXT"...]  one of the texts stands somewhere in one of the rows
// Every picture is also checked for the blink bit (attribute bit 7), which no picture may set.
#pragma once

#include <string>
#include <vector>

#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/file_io.h"
#include "tools/assetlib/screen.h"

namespace assets {

struct Area {
  int first_row = 1, last_row = 1, first_column = 1, last_column = kColumns;
};

struct LayoutRule {
  enum class Kind { blank, space_outside, fill, text, contains };
  Kind kind = Kind::blank;
  Area area;
  uint8_t ch = 0, attr = 0;
  std::vector<Bytes> texts;  // CP437
  int line = 0;              // where the rule stands in its rules file
};

// Parses one rule line (without its indentation). Text arguments are UTF-8 and become CP437;
// $name is replaced from variables. Throws AssetError at rules_name:line:column.
struct Variable {
  std::string name, value;
};
LayoutRule parse_layout_rule(const std::string& text, const std::string& rules_name, int line,
                             const std::vector<Variable>& variables, int picture_rows);

// Checks the picture against the blink rule and every rule; returns one error for each broken
// rule (its first offending cell), naming picture_name, row and column.
std::vector<AssetError> check_layout(const Screen& screen, const std::vector<LayoutRule>& rules,
                                     const std::string& picture_name,
                                     const std::string& rules_name);

}  // namespace assets
