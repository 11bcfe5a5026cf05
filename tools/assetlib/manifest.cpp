// SPDX-License-Identifier: GPL-2.0-or-later
// manifest.cpp: reading a rules file, converting and checking each asset, writing the source.
#include "tools/assetlib/manifest.h"

#include <map>
#include <sstream>

#include "tools/assetlib/cp437.h"
#include "tools/assetlib/cpp_emit.h"
#include "tools/assetlib/glyph_sheet.h"
#include "tools/assetlib/layout_rules.h"
#include "tools/assetlib/picture_file.h"
#include "tools/assetlib/text_assets.h"
#include "tools/assetlib/tokens.h"

namespace assets {
namespace {

struct Statement {
  std::vector<Token> words;
  int line = 0;
  std::vector<std::pair<std::string, int>> body;  // indented lines (trimmed) and their numbers
};

std::vector<Statement> read_statements(const std::string& path) {
  const Bytes data = read_file(path);
  std::istringstream in(std::string(data.begin(), data.end()));
  std::vector<Statement> out;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    if (first > 0) {
      if (out.empty())
        throw AssetError(path, n, 1, "an indented line must belong to a statement above it");
      out.back().body.emplace_back(line.substr(first), n);
      continue;
    }
    out.push_back({tokenize(line, path, n), n, {}});
  }
  return out;
}

std::string folder_of(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

struct PictureEntry {
  int rows = 0;
  Bytes cells;
};

class Compiler {
 public:
  Compiler(const std::string& rules, const std::string& standard_font)
      : rules_(rules), folder_(folder_of(rules)), standard_font_(standard_font) {}

  CompileResult run() {
    for (const Statement& s : read_statements(rules_)) {
      try {
        statement(s);
      } catch (const AssetError& e) {
        if (e.file() == rules_) throw;
        result_.errors.push_back(e);
      }
    }
    if (headers_.empty()) throw AssetError(rules_, 0, 0, "no 'header' statement");
    for (auto& [name, entries] : arrays_) {
      std::string def = "extern const ScreenImage<" + std::to_string(entries.begin()->second.rows) +
                        "> " + name + "[" + std::to_string(entries.size()) + "] = {";
      int expected = 0;
      for (auto& [index, entry] : entries) {
        if (index != expected)
          throw AssetError(rules_, 0, 0, name + "[" + std::to_string(expected) + "] is missing");
        def += "\n  {" + byte_list(entry.cells) + "},";
        ++expected;
      }
      definitions_.push_back(def + "\n};");
    }
    if (result_.errors.empty()) {
      std::string source = "// Built-in data from " + base_name(rules_) +
                           " (generated at build time; do not edit).\n";
      for (const auto& h : headers_) source += "#include \"" + h + "\"\n";
      source += "\n#include <cstdint>\n\n";
      for (const auto& d : definitions_) source += d + "\n\n";
      result_.source = source;
    }
    return std::move(result_);
  }

 private:
  [[noreturn]] void fail(const Statement& s, const Token& t, const std::string& message) const {
    throw AssetError(rules_, s.line, t.column, message);
  }

  const Token& word(const Statement& s, size_t i, const char* what) const {
    if (i >= s.words.size()) throw AssetError(rules_, s.line, 0, std::string("expected ") + what);
    return s.words[i];
  }

  void no_more(const Statement& s, size_t count) const {
    if (s.words.size() > count) fail(s, s.words[count], "unexpected '" + s.words[count].text + "'");
  }

  void no_body(const Statement& s) const {
    if (!s.body.empty())
      throw AssetError(rules_, s.body[0].second, 1, "this statement takes no indented lines");
  }

  std::string input(const Statement& s, size_t i) {
    const std::string path = folder_ + "/" + word(s, i, "a file name").text;
    result_.inputs.push_back(path);
    return path;
  }

  void add_board_variables(const BoardDetails& b) {
    variables_ = {{"board_phone", b.phone},
                  {"board_phone_dotted", b.phone_dotted},
                  {"board_phone_dashed", b.phone_dashed}};
  }

  void statement(const Statement& s) {
    const std::string& kind = word(s, 0, "a statement").text;
    if (kind == "header") {
      no_body(s);
      no_more(s, 2);
      headers_.push_back(word(s, 1, "a header").text);
    } else if (kind == "uses") {
      no_body(s);
      no_more(s, 3);
      if (word(s, 1, "'board'").text != "board")
        fail(s, s.words[1], "only 'uses board FILE' is known");
      const std::string path = input(s, 2);
      add_board_variables(board_details(read_file(path), path));
    } else if (kind == "board") {
      no_body(s);
      no_more(s, 2);
      const std::string path = input(s, 1);
      const BoardDetails b = board_details(read_file(path), path);
      add_board_variables(b);
      definitions_.push_back("extern const char board_phone[11] = " +
                             string_literal(Bytes(b.phone.begin(), b.phone.end())) + ";");
      definitions_.push_back("extern const char board_phone_dotted[13] = " +
                             string_literal(Bytes(b.phone_dotted.begin(), b.phone_dotted.end())) +
                             ";");
    } else if (kind == "picture") {
      picture(s);
    } else if (kind == "font") {
      no_body(s);
      no_more(s, 3);
      const std::string& name = word(s, 1, "a name").text;
      const std::string path = input(s, 2);
      const GlyphSheet sheet = read_screen_font(path, standard_font_);
      check_screen_font(sheet, path);
      definitions_.push_back("extern const uint8_t " + name + "[4096] = " + byte_list(sheet.table) +
                             ";");
    } else if (kind == "marquee" || kind == "scroller") {
      no_body(s);
      no_more(s, 5);
      const std::string& name = word(s, 1, "a name").text;
      const std::string path = input(s, 2);
      if (word(s, 3, "'length'").text != "length") fail(s, s.words[3], "expected 'length'");
      const int length = parse_number(word(s, 4, "a length"), 1, 65535, rules_, s.line);
      const bool marquee = kind == "marquee";
      const Bytes raw = read_file(path);
      const Bytes text = single_line_text(utf8_to_cp437(std::string(raw.begin(), raw.end()), path),
                                          path, length, 32, marquee ? 126 : 255);
      definitions_.push_back(marquee
                                 ? "extern const char " + name + "[" + std::to_string(length + 1) +
                                       "] = " + string_literal(text) + ";"
                                 : "extern const uint8_t " + name + "[" + std::to_string(length) +
                                       "] = " + byte_list(text) + ";");
    } else if (kind == "banner") {
      banner(s);
    } else {
      fail(s, s.words[0], "unknown statement '" + kind + "'");
    }
  }

  void picture(const Statement& s) {
    no_more(s, 4);
    std::string name = word(s, 1, "a name").text;
    const std::string path = input(s, 2);
    const int rows = parse_number(word(s, 3, "a row count"), 1, 1000, rules_, s.line);
    int index = -1;
    if (const auto open = name.find('['); open != std::string::npos) {
      Token t = s.words[1];
      t.text = name.substr(open + 1, name.size() - open - 2);
      if (name.back() != ']') fail(s, s.words[1], "expected name[index]");
      index = parse_number(t, 0, 99, rules_, s.line);
      name = name.substr(0, open);
    }
    std::vector<LayoutRule> rules;
    for (const auto& [text, line] : s.body)
      rules.push_back(parse_layout_rule(text, rules_, line, variables_, rows));
    const Screen screen = read_picture(path, rows);
    const auto errors = check_layout(screen, rules, path, base_name(rules_));
    result_.errors.insert(result_.errors.end(), errors.begin(), errors.end());
    if (index >= 0) {
      auto& entries = arrays_[name];
      if (!entries.empty() && entries.begin()->second.rows != rows)
        fail(s, s.words[3], "all pictures of an array need the same row count");
      if (entries.count(index)) fail(s, s.words[1], "this entry is given twice");
      entries[index] = {rows, screen.cells};
    } else {
      definitions_.push_back("extern const ScreenImage<" + std::to_string(rows) + "> " + name +
                             " = {" + byte_list(screen.cells) + "};");
    }
  }

  void banner(const Statement& s) {
    no_more(s, 3);
    const std::string& name = word(s, 1, "a name").text;
    const std::string path = input(s, 2);
    std::vector<int> widths;
    std::vector<uint8_t> extra;
    bool ascii = false, have_characters = false;
    for (const auto& [text, line] : s.body) {
      const auto t = tokenize(text, rules_, line);
      if (t[0].text == "widths") {
        for (size_t i = 1; i < t.size(); ++i)
          widths.push_back(parse_number(t[i], 0, 80, rules_, line));
      } else if (t[0].text == "characters") {
        have_characters = true;
        for (size_t i = 1; i < t.size(); ++i) {
          if (t[i].text == "ascii")
            ascii = true;
          else
            extra.push_back(uint8_t(parse_number(t[i], 0, 255, rules_, line)));
        }
      } else {
        throw AssetError(rules_, line, t[0].column, "expected 'widths' or 'characters'");
      }
    }
    if (widths.empty() || !have_characters)
      throw AssetError(rules_, s.line, 1, "a banner needs 'widths' and 'characters' lines");
    const Bytes raw = read_file(path);
    const auto lines = banner_text(utf8_to_cp437(std::string(raw.begin(), raw.end()), path), path,
                                   widths, ascii, extra);
    std::string def =
        "extern const char* const " + name + "[" + std::to_string(lines.size()) + "] = {";
    for (const Bytes& l : lines) def += "\n    " + string_literal(l) + ",";
    definitions_.push_back(def + "\n};");
  }

  std::string rules_, folder_, standard_font_;
  CompileResult result_;
  std::vector<std::string> headers_, definitions_;
  std::vector<Variable> variables_;
  std::map<std::string, std::map<int, PictureEntry>> arrays_;
};

}  // namespace

CompileResult compile_manifest(const std::string& rules_path, const std::string& standard_font) {
  return Compiler(rules_path, standard_font).run();
}

}  // namespace assets
