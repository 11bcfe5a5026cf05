// SPDX-License-Identifier: GPL-2.0-or-later
// text_assets.cpp: length, repertoire and shape checks of the texts.
#include "tools/assetlib/text_assets.h"

#include <algorithm>

#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/cp437.h"

namespace assets {
namespace {

// Splits a CP437 text into lines and holds it to fixed rules of length, characters and shape,
// throwing AssetError at the first fault found. text_lines does the splitting for the three
// checks. Each of them compares the number of lines first and looks at characters before length,
// so a stray character is reported ahead of a wrong size. Loops count from 0 and errors from 1.
// This helper words the offending byte for the messages: below 32 by its number alone, otherwise
// with its glyph as well.
std::string shown(uint8_t c) {
  return c < 32 ? "control character " + std::to_string(c)
                : "character " + std::to_string(c) + " '" + cp437_to_utf8(Bytes{c}) + "'";
}

}  // namespace

std::vector<Bytes> text_lines(const Bytes& text) {
  // Starting with one empty line means the result has at least one element, so callers may read
  // lines[0] even for an empty text.
  std::vector<Bytes> lines(1);
  for (uint8_t c : text) {
    if (c == '\n') {
      // Drops a single CR, and only in front of an LF; a CR anywhere else stays in the line and
      // meets the character checks.
      if (!lines.back().empty() && lines.back().back() == '\r') lines.back().pop_back();
      lines.emplace_back();
    } else {
      lines.back().push_back(c);
    }
  }
  // A final LF has opened one line too many: "A\n" gives "A" and "", and is cut back to "A". The
  // size test keeps the one empty line of an empty text.
  if (lines.size() > 1 && lines.back().empty()) lines.pop_back();
  return lines;
}

Bytes single_line_text(const Bytes& text, const std::string& name, int length, int lowest,
                       int highest) {
  const auto lines = text_lines(text);
  if (lines.size() != 1)
    throw AssetError(name, 2, 1,
                     "the text must be one line; it has " + std::to_string(lines.size()));
  const Bytes& line = lines[0];
  for (size_t i = 0; i < line.size(); ++i)
    if (line[i] < lowest || line[i] > highest)
      throw AssetError(name, 1, int(i + 1),
                       shown(line[i]) + " is not allowed here (" + std::to_string(lowest) + "-" +
                           std::to_string(highest) + " only)");
  // Points at the first missing or first surplus character: where 8 are due, a line of 5 is
  // reported at column 6 and a line of 10 at column 9.
  if (int(line.size()) != length)
    throw AssetError(name, 1, int(std::min(line.size(), size_t(length)) + 1),
                     "the text must be exactly " + std::to_string(length) + " characters; it has " +
                         std::to_string(line.size()));
  return line;
}

std::vector<Bytes> banner_text(const Bytes& text, const std::string& name,
                               const std::vector<int>& widths, bool ascii,
                               const std::vector<uint8_t>& extra) {
  const auto lines = text_lines(text);
  if (lines.size() != widths.size())
    throw AssetError(name, int(std::min(lines.size(), widths.size()) + 1), 1,
                     "the banner must have " + std::to_string(widths.size()) + " lines; it has " +
                         std::to_string(lines.size()));
  for (size_t l = 0; l < lines.size(); ++l) {
    const Bytes& line = lines[l];
    const int n = int(l + 1);
    for (size_t i = 0; i < line.size(); ++i) {
      const uint8_t c = line[i];
      const bool ok =
          (ascii && c >= 32 && c <= 126) || std::find(extra.begin(), extra.end(), c) != extra.end();
      if (!ok)
        throw AssetError(name, n, int(i + 1), shown(c) + " is not one of the banner's characters");
    }
    // Needs its own test, as 32 lies in the ASCII range accepted above.
    if (!line.empty() && line.back() == ' ')
      throw AssetError(name, n, int(line.size()), "the line ends with a blank");
    if (int(line.size()) != widths[l])
      throw AssetError(name, n, int(std::min(line.size(), size_t(widths[l])) + 1),
                       "the line must be " + std::to_string(widths[l]) +
                           " characters wide; it is " + std::to_string(line.size()));
  }
  return lines;
}

BoardDetails board_details(const Bytes& text, const std::string& name) {
  const auto lines = text_lines(text);
  if (lines.size() != 1)
    throw AssetError(name, 2, 1, "the board details are one line: the ten-digit phone number");
  std::string line(lines[0].begin(), lines[0].end());
  const size_t first = line.find_first_not_of(" \t");
  const size_t last = line.find_last_not_of(" \t");
  // A line of blanks only becomes an empty phone; the digit loop then does not run, which keeps
  // npos out of its column sum.
  const std::string phone = first == std::string::npos ? "" : line.substr(first, last - first + 1);
  // Adding first counts the leading blanks again: in "  12x4" both first and i are 2, so the x is
  // reported at column 5.
  for (size_t i = 0; i < phone.size(); ++i)
    if (phone[i] < '0' || phone[i] > '9')
      throw AssetError(name, 1, int(first + i + 1), "the phone number must be digits only");
  if (phone.size() != 10)
    throw AssetError(
        name, 1, int(first == std::string::npos ? 1 : first + 1),
        "the phone number must have ten digits; it has " + std::to_string(phone.size()));
  // Exactly ten digits are left here, so the cuts fit: 0123456789 gives 012.345.6789 and
  // 012-345-6789.
  return {phone, phone.substr(0, 3) + "." + phone.substr(3, 3) + "." + phone.substr(6),
          phone.substr(0, 3) + "-" + phone.substr(3, 3) + "-" + phone.substr(6)};
}

}  // namespace assets
