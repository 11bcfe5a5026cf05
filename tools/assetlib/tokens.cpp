// SPDX-License-Identifier: GPL-2.0-or-later
// tokens.cpp: rules-file line tokenizer and number parsing.
#include "tools/assetlib/tokens.h"

#include "tools/assetlib/asset_error.h"

namespace assets {

// Cuts a line into tokens at blanks and quotes, then turns single tokens into bounded numbers or
// ranges. The parsers reuse the column stored with each token, so their errors point back into the
// line. A quote opens a quoted text only at the start of a token, and its closing quote ends the
// token even with no blank after it.
std::vector<Token> tokenize(const std::string& s, const std::string& name, int line) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < s.size()) {
    if (s[i] == ' ' || s[i] == '\t') {
      ++i;
      continue;
    }
    Token t;
    t.column = int(i + 1);
    if (s[i] == '"') {
      const size_t end = s.find('"', i + 1);
      if (end == std::string::npos)
        throw AssetError(name, line, t.column, "unterminated quoted text");
      t.text = s.substr(i + 1, end - i - 1);
      t.quoted = true;
      i = end + 1;
    } else {
      const size_t end = s.find_first_of(" \t", i);
      t.text = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end == std::string::npos ? s.size() : end;
    }
    tokens.push_back(t);
  }
  return tokens;
}

int parse_number(const Token& token, int lowest, int highest, const std::string& name, int line) {
  size_t used = 0;
  long v = -1;
  try {
    const bool hex = token.text.rfind("0x", 0) == 0;
    // stol stops at the first character it can't use and reports how many it took; the size test
    // below turns leftovers such as "12x" into an error.
    v = std::stol(hex ? token.text.substr(2) : token.text, &used, hex ? 16 : 10);
    // Counts the stripped prefix again: "0x1F" parses "1F", so used goes from 2 to 4, the size of
    // the whole text.
    if (hex) used += 2;
  } catch (const std::exception&) {
    used = 0;
  }
  if (token.quoted || used == 0 || used != token.text.size() || v < lowest || v > highest)
    throw AssetError(name, line, token.column,
                     "expected a number " + std::to_string(lowest) + "-" + std::to_string(highest) +
                         ", found '" + token.text + "'");
  return int(v);
}

Range parse_range(const Token& token, int lowest, int highest, const std::string& name, int line) {
  const auto dash = token.text.find('-');
  // Without a dash both ends stay the whole token, so "5" becomes 5-5. The copies keep the column
  // and the quoted flag, so a quoted range is refused.
  Token a = token, b = token;
  if (dash != std::string::npos) {
    a.text = token.text.substr(0, dash);
    // Only the first dash splits: "1-2-3" leaves "2-3" here, which parse_number refuses.
    b.text = token.text.substr(dash + 1);
  }
  Range r{parse_number(a, lowest, highest, name, line),
          parse_number(b, lowest, highest, name, line)};
  if (r.first > r.last)
    throw AssetError(name, line, token.column, "range '" + token.text + "' runs backwards");
  return r;
}

}  // namespace assets
