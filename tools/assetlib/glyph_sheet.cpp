// SPDX-License-Identifier: GPL-2.0-or-later
// glyph_sheet.cpp: parsing, checking and writing glyph sheets.
#include "tools/assetlib/glyph_sheet.h"

#include <algorithm>
#include <sstream>
#include <vector>

#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/gzip.h"
#include "tools/assetlib/psf.h"

namespace assets {
namespace {

// Turns a font file into a 4096-byte glyph table and back into text. read_screen_font unpacks the
// file, then either takes the glyphs from a PSF font or hands the text to parse_glyph_sheet. The
// parser notes the line of each glyph statement in the sheet; it uses that to refuse duplicates
// and to let base glyphs fill only the gaps, and check_screen_font uses it to point at a wrong
// pixel row.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    // Without this, a sheet with CR LF line ends would have 9-character pixel rows.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

int parse_code(const std::string& word, const std::string& name, int line, int column) {
  size_t used = 0;
  long value = -1;
  try {
    // The base is chosen explicitly, so "0x1F" is 31 and "010" is 10, not octal.
    value = std::stol(word, &used, word.rfind("0x", 0) == 0 || word.rfind("0X", 0) == 0 ? 16 : 10);
  } catch (const std::exception&) {
    used = 0;
  }
  // stol stops at the first character it can't use: "12x" gives used 2 against a size of 3 and is
  // refused.
  if (used != word.size() || word.empty() || value < 0 || value > 255)
    throw AssetError(name, line, column,
                     "glyph number must be 0-255 (decimal or 0xHH): '" + word + "'");
  return int(value);
}

}  // namespace

GlyphSheet parse_glyph_sheet(const std::string& text, const std::string& name,
                             const Bytes& base_table) {
  GlyphSheet sheet;
  const auto lines = split_lines(text);
  bool have_size = false;
  for (size_t i = 0; i < lines.size(); ++i) {
    const int line_no = int(i + 1);
    const std::string stmt = trim(lines[i]);
    // A '#' starts a comment only here; glyph bodies are consumed below and never reach this test.
    if (stmt.empty() || stmt[0] == '#') continue;
    const int column = int(lines[i].find_first_not_of(" \t") + 1);
    std::istringstream words(stmt);
    std::string keyword, arg, extra;
    words >> keyword >> arg >> extra;
    if (!extra.empty())
      throw AssetError(name, line_no, column,
                       "unexpected text after '" + keyword + " " + arg + "'");
    if (!have_size) {
      if (keyword != "size")
        throw AssetError(name, line_no, column, "the sheet must start with 'size 8x16'");
      if (arg != "8x16") throw AssetError(name, line_no, column, "only 'size 8x16' is supported");
      have_size = true;
      // Only the first statement is handled here, so a second "size" ends up as an unknown
      // statement.
      continue;
    }
    if (keyword == "base") {
      if (arg != "standard")
        throw AssetError(name, line_no, column, "only 'base standard' is supported");
      if (base_table.size() != 4096)
        throw AssetError(name, line_no, column,
                         "'base standard' needs the standard font, which was not given");
      // Glyphs already given are kept, and later ones overwrite the base rows, so "base standard"
      // may stand anywhere after the size.
      for (int g = 0; g < 256; ++g)
        if (sheet.line[size_t(g)] == 0)
          std::copy_n(base_table.begin() + g * 16, 16, sheet.table.begin() + g * 16);
      sheet.uses_base = true;
    } else if (keyword == "glyph") {
      const int code = parse_code(arg, name, line_no, int(lines[i].find(arg) + 1));
      // Line numbers start at 1, so 0 can mean "not given yet".
      if (sheet.line[size_t(code)] != 0)
        throw AssetError(name, line_no, column,
                         "glyph " + std::to_string(code) + " is already given at line " +
                             std::to_string(sheet.line[size_t(code)]));
      sheet.line[size_t(code)] = line_no;
      for (int r = 0; r < 16; ++r) {
        const size_t at = i + 1 + size_t(r);
        if (at >= lines.size())
          throw AssetError(
              name, int(at + 1), 1,
              "glyph " + std::to_string(code) + " needs 16 pixel rows, found " + std::to_string(r));
        // Trailing blanks are forgiven, but a leading one counts as a wrong pixel.
        std::string row = lines[at];
        while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.pop_back();
        // The first character lands in bit 7: "#......#" becomes 0x81.
        uint8_t bits = 0;
        for (size_t c = 0; c < row.size(); ++c) {
          if (c >= 8) throw AssetError(name, int(at + 1), int(c + 1), "pixel row is longer than 8");
          if (row[c] == '#')
            bits = uint8_t(bits | (0x80 >> c));
          else if (row[c] != '.')
            throw AssetError(name, int(at + 1), int(c + 1), "pixel must be '#' or '.'");
        }
        if (row.size() < 8)
          throw AssetError(name, int(at + 1), int(row.size() + 1), "pixel row is shorter than 8");
        sheet.table[size_t(code * 16 + r)] = bits;
      }
      // Skips the body; the loop's own ++i then moves past the glyph statement. A glyph at index 4
      // has rows 5 to 20, and parsing resumes at 21.
      i += 16;
    } else {
      throw AssetError(name, line_no, column, "unknown statement '" + keyword + "'");
    }
  }
  if (!have_size) throw AssetError(name, 0, 0, "empty sheet: 'size 8x16' is missing");
  return sheet;
}

GlyphSheet read_screen_font(const std::string& path, const std::string& base_font) {
  // Unpacking comes first so that the signature test below sees the font's own bytes, PSF1 or
  // PSF2.
  const Bytes data = gunzip_if_needed(read_file(path), path);
  const bool psf = (data.size() >= 2 && data[0] == 0x36 && data[1] == 0x04) ||
                   (data.size() >= 4 && data[0] == 0x72 && data[1] == 0xB5 && data[2] == 0x4A &&
                    data[3] == 0x86);
  if (psf) {
    const PsfFont font = parse_psf(data, path);
    if (font.height != 16)
      throw AssetError(path, 0, 0,
                       "font glyphs are " + std::to_string(font.height) + " rows high, 16 needed");
    GlyphSheet sheet;
    // sheet.line stays all zero for a PSF font, so later check errors carry no line number.
    sheet.table = glyph_table(font, 16, path);
    return sheet;
  }
  // The base font is loaded before the text is parsed, whether or not the sheet asks for it. With
  // no path, base stays empty and only a "base standard" statement fails.
  Bytes base;
  if (!base_font.empty()) base = glyph_table(read_psf(base_font), 16, base_font);
  return parse_glyph_sheet(std::string(data.begin(), data.end()), path, base);
}

void check_screen_font(const GlyphSheet& sheet, const std::string& name) {
  struct Rule {
    int glyph;
    uint8_t bits;
    const char* what;
  };
  for (const Rule& rule : {Rule{0, 0x00, "empty"}, Rule{32, 0x00, "empty"},
                           Rule{255, 0x00, "empty"}, Rule{219, 0xFF, "the full block"}}) {
    for (int r = 0; r < 16; ++r) {
      if (sheet.table[size_t(rule.glyph * 16 + r)] == rule.bits) continue;
      const int line = sheet.line[size_t(rule.glyph)];
      throw AssetError(name, line ? line + 1 + r : 0, 0,
                       "glyph " + std::to_string(rule.glyph) + " must be " + rule.what +
                           " (pixel row " + std::to_string(r + 1) + " differs)");
    }
  }
}

// The table must hold at least 4096 bytes, since rows are read up to index 255 * 16 + 15 = 4095.
std::string write_glyph_sheet(const Bytes& table) {
  std::string out = "# character set, 256 glyphs of 8x16 pixels\nsize 8x16\n";
  for (int g = 0; g < 256; ++g) {
    out += "\nglyph " + std::to_string(g) + "\n";
    for (int r = 0; r < 16; ++r) {
      const uint8_t bits = table[size_t(g * 16 + r)];
      for (int c = 0; c < 8; ++c) out += (bits & (0x80 >> c)) ? '#' : '.';
      out += '\n';
    }
  }
  return out;
}

}  // namespace assets
