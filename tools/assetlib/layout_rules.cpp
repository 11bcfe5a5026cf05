// SPDX-License-Identifier: GPL-2.0-or-later
// layout_rules.cpp: parsing and checking picture layout rules.
#include "tools/assetlib/layout_rules.h"

#include <algorithm>
#include <cstdio>

#include "tools/assetlib/cp437.h"
#include "tools/assetlib/tokens.h"

namespace assets {
namespace {

// Turns rule lines into LayoutRule values and tests a screen against them. parse_layout_rule walks
// the tokens of a line once, using small lambdas that share one cursor, and throws at the first
// mistake. check_layout instead gathers errors, so one run reports several broken rules. Areas
// hold 1-based inclusive rows and columns while Screen is indexed from 0, so the checks subtract 1
// on the way in and add 1 again when reporting. Bounds and text lengths are settled during
// parsing, and check_layout relies on that when it indexes cells.
std::string substitute(const Token& t, const std::vector<Variable>& variables,
                       const std::string& name, int line) {
  std::string out;
  for (size_t i = 0; i < t.text.size(); ++i) {
    if (t.text[i] != '$') {
      out += t.text[i];
      continue;
    }
    // The name is the longest run of letters, digits and underscores, so $board_phone_dotted is
    // never taken for $board_phone followed by text.
    size_t end = i + 1;
    while (end < t.text.size() && (std::isalnum(uint8_t(t.text[end])) || t.text[end] == '_')) ++end;
    const std::string var = t.text.substr(i + 1, end - i - 1);
    const auto it = std::find_if(variables.begin(), variables.end(),
                                 [&](const Variable& v) { return v.name == var; });
    if (it == variables.end())
      throw AssetError(name, line, t.column + int(i) + 1, "unknown variable $" + var);
    out += it->value;
    i = end - 1;
  }
  return out;
}

// Codes below 32 are shown as '?' so that control characters stay out of the message; the number
// still tells the real code.
std::string describe(const Screen& s, int r, int c) {
  char buf[64];
  const uint8_t ch = s.ch(r, c);
  std::snprintf(buf, sizeof buf, "character %u ('%s') attribute 0x%02X", ch,
                cp437_to_utf8(Bytes{ch < 32 ? uint8_t('?') : ch}).c_str(), s.attr(r, c));
  return buf;
}

// Mask 0x70 picks the background colour. The foreground is ignored because these characters draw
// nothing: attribute 0x07 passes, 0x17 (blue background) fails.
bool blank_cell(const Screen& s, int r, int c) {
  const uint8_t ch = s.ch(r, c);
  return (ch == 0 || ch == 32 || ch == 255) && (s.attr(r, c) & 0x70) == 0;
}

bool inside(const Area& a, int r, int c) {
  return r + 1 >= a.first_row && r + 1 <= a.last_row && c + 1 >= a.first_column &&
         c + 1 <= a.last_column;
}

}  // namespace

LayoutRule parse_layout_rule(const std::string& text, const std::string& name, int line,
                             const std::vector<Variable>& variables, int picture_rows) {
  const auto t = tokenize(text, name, line);
  LayoutRule rule;
  rule.line = line;
  size_t i = 0;
  // Takes the next token and moves the cursor. When the line ends too early, the error column is
  // one past its last character.
  auto need = [&](const char* what) -> const Token& {
    if (i >= t.size())
      throw AssetError(name, line, int(text.size() + 1), std::string("expected ") + what);
    return t[i++];
  };
  // Any of the words is accepted, but an error names only the first. A quoted token never counts
  // as a keyword.
  auto keyword = [&](std::initializer_list<const char*> words) {
    const Token& k = need(*words.begin());
    for (const char* w : words)
      if (k.text == w && !k.quoted) return;
    throw AssetError(name, line, k.column,
                     "expected '" + std::string(*words.begin()) + "', found '" + k.text + "'");
  };
  auto rows = [&]() {
    keyword({"rows", "row"});
    const Range r = parse_range(need("a row range"), 1, picture_rows, name, line);
    rule.area.first_row = r.first;
    rule.area.last_row = r.last;
  };
  auto columns = [&]() {
    keyword({"columns", "column"});
    const Range c = parse_range(need("a column range"), 1, kColumns, name, line);
    rule.area.first_column = c.first;
    rule.area.last_column = c.last;
  };
  auto quoted = [&]() {
    const Token& q = need("a quoted text");
    if (!q.quoted) throw AssetError(name, line, q.column, "expected a quoted text");
    // Variables are replaced before conversion, so the stored length counts screen cells, not
    // UTF-8 bytes.
    const Bytes bytes = utf8_to_cp437(substitute(q, variables, name, line), name);
    if (bytes.empty()) throw AssetError(name, line, q.column, "the text is empty");
    rule.texts.push_back(bytes);
  };
  const Token& kind = need("a rule");
  if (kind.text == "blank") {
    rule.kind = LayoutRule::Kind::blank;
    rows();
    // Without a columns part, the Area defaults remain and the rule covers the full width.
    if (i < t.size()) columns();
  } else if (kind.text == "space") {
    rule.kind = LayoutRule::Kind::space_outside;
    keyword({"outside"});
    rows();
    columns();
  } else if (kind.text == "fill") {
    rule.kind = LayoutRule::Kind::fill;
    rule.area.last_row = picture_rows;
    keyword({"char"});
    rule.ch = uint8_t(parse_number(need("a character code"), 0, 255, name, line));
    keyword({"attr"});
    rule.attr = uint8_t(parse_number(need("an attribute"), 0, 255, name, line));
  } else if (kind.text == "text") {
    rule.kind = LayoutRule::Kind::text;
    rows();
    columns();
    rule.area.last_row = rule.area.first_row;
    quoted();
    // Only the first column of the range is used; the text's length sets the end. Three characters
    // at column 78 give 77 + 3 = 80 and fit; a fourth would be refused. check_layout needs this to
    // stay within the row.
    if (rule.area.first_column - 1 + int(rule.texts[0].size()) > kColumns)
      throw AssetError(name, line, kind.column, "the text runs past column 80");
  } else if (kind.text == "contains") {
    rule.kind = LayoutRule::Kind::contains;
    rows();
    quoted();
    while (i < t.size()) quoted();
  } else {
    throw AssetError(name, line, kind.column, "unknown rule '" + kind.text + "'");
  }
  if (i < t.size()) throw AssetError(name, line, t[i].column, "unexpected '" + t[i].text + "'");
  return rule;
}

std::vector<AssetError> check_layout(const Screen& s, const std::vector<LayoutRule>& rules,
                                     const std::string& picture, const std::string& rules_name) {
  std::vector<AssetError> errors;
  // Wrapped in a lambda called at once so that return leaves both loops: a picture with many
  // blinking cells gives one error. It runs even when there are no rules.
  [&] {
    for (int r = 0; r < s.rows; ++r)
      for (int c = 0; c < kColumns; ++c)
        if (s.attr(r, c) & 0x80) {
          errors.emplace_back(picture, r + 1, c + 1,
                              "blink bit set (" + describe(s, r, c) + "); backgrounds must be 0-7");
          return;
        }
  }();
  for (const LayoutRule& rule : rules) {
    const std::string where = " (rule at " + rules_name + ":" + std::to_string(rule.line) + ")";
    const Area& a = rule.area;
    // Bounds are 0-based and inclusive. The scan goes row by row and stops at the first cell that
    // fails ok, which keeps it to one error a rule.
    auto first_failing = [&](auto&& ok, int r0, int r1, int c0, int c1, const std::string& what) {
      for (int r = r0; r <= r1; ++r)
        for (int c = c0; c <= c1; ++c)
          if (!ok(r, c)) {
            errors.emplace_back(picture, r + 1, c + 1,
                                what + ", found " + describe(s, r, c) + where);
            return;
          }
    };
    switch (rule.kind) {
      case LayoutRule::Kind::blank:
        first_failing([&](int r, int c) { return blank_cell(s, r, c); }, a.first_row - 1,
                      a.last_row - 1, a.first_column - 1, a.last_column - 1,
                      "cell must be blank on a black background");
        break;
      case LayoutRule::Kind::space_outside:
        first_failing(
            [&](int r, int c) {
              // Stricter than blank_cell: characters 0 and 255 are refused here.
              return inside(a, r, c) || (s.ch(r, c) == 32 && (s.attr(r, c) & 0x70) == 0);
            },
            0, s.rows - 1, 0, kColumns - 1,
            "cell outside the picture's area must be a space on black");
        break;
      case LayoutRule::Kind::fill:
        first_failing(
            [&](int r, int c) { return s.ch(r, c) == rule.ch && s.attr(r, c) == rule.attr; }, 0,
            s.rows - 1, 0, kColumns - 1,
            "cell must be character " + std::to_string(rule.ch) + " with attribute " +
                std::to_string(rule.attr));
        break;
      case LayoutRule::Kind::text: {
        const Bytes& want = rule.texts[0];
        // Attributes are not compared. For column 10 and a 3-character text, c runs from 9 to 11
        // and indexes want from 0 to 2.
        first_failing(
            [&](int r, int c) { return s.ch(r, c) == want[size_t(c - (a.first_column - 1))]; },
            a.first_row - 1, a.first_row - 1, a.first_column - 1,
            a.first_column - 2 + int(want.size()),
            "cell must hold the text \"" + cp437_to_utf8(want) + "\"");
        break;
      }
      case LayoutRule::Kind::contains: {
        bool found = false;
        // Each row is searched by itself, so a text that wraps onto the next row is not found.
        for (int r = a.first_row - 1; r < a.last_row && !found; ++r) {
          Bytes row;
          for (int c = 0; c < kColumns; ++c) row.push_back(s.ch(r, c));
          for (const Bytes& want : rule.texts)
            found =
                found || std::search(row.begin(), row.end(), want.begin(), want.end()) != row.end();
        }
        if (!found) {
          std::string texts;
          for (const Bytes& want : rule.texts)
            texts += (texts.empty() ? "\"" : " or \"") + cp437_to_utf8(want) + "\"";
          // No single cell is at fault, so the error points at the start of the first row
          // searched.
          errors.emplace_back(picture, a.first_row, 1,
                              "rows " + std::to_string(a.first_row) + "-" +
                                  std::to_string(a.last_row) + " must contain " + texts + where);
        }
        break;
      }
    }
  }
  return errors;
}

}  // namespace assets
