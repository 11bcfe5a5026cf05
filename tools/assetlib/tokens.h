// SPDX-License-Identifier: GPL-2.0-or-later
// tokens.h: splitting a rules-file line into words and "quoted texts", with their columns.
#pragma once

#include <string>
#include <vector>

namespace assets {

struct Token {
  std::string text;
  int column = 0;  // 1-based, of the token's first character (the quote for quoted texts)
  bool quoted = false;
};

// Throws AssetError(name, line, column) for an unterminated quote.
std::vector<Token> tokenize(const std::string& line_text, const std::string& name, int line);

// "A-B" or "A" as an inclusive range; throws AssetError at the token's column.
struct Range {
  int first = 0, last = 0;
};
Range parse_range(const Token& token, int lowest, int highest, const std::string& name, int line);
int parse_number(const Token& token, int lowest, int highest, const std::string& name, int line);

}  // namespace assets
