// SPDX-License-Identifier: GPL-2.0-or-later
// shot_json.cpp: a reader for the one JSON shape of a screen shot (keys and number arrays).
#include "tools/asset-view/shot_json.h"

#include <cctype>
#include <vector>

#include "tools/assetlib/asset_error.h"

namespace asset_view {
namespace {

// Fills a View from the text of a screen shot without building a JSON tree. A key is found by
// searching the whole text for its quoted name, so keys may come in any order, and arrays are read
// as one flat run of numbers, whatever their nesting. shot_view loads the file and passes its text
// to parse_shot, which needs the mode and row count first, because they decide the font and how
// many cells to expect. Faults are thrown as AssetError under the file's path, without a row or
// column.
class ShotText {
 public:
  ShotText(std::string text, std::string name) : text_(std::move(text)), name_(std::move(name)) {}

  // The text right after "key":
  size_t after_key(const std::string& key) const {
    // The quotes are part of the search, so "rows" is not found inside a longer name such as
    // "max_rows". The first match counts, wherever it stands.
    const size_t at = text_.find("\"" + key + "\"");
    if (at == std::string::npos)
      throw assets::AssetError(name_, 0, 0, "no \"" + key + "\" in the shot");
    const size_t colon = text_.find(':', at);
    if (colon == std::string::npos) throw assets::AssetError(name_, 0, 0, "broken \"" + key + "\"");
    return colon + 1;
  }

  // One number of key, within [low, high].
  int number(const std::string& key, int low, int high) const {
    const size_t at = after_key(key);
    // numbers_from either throws or returns exactly one number here, so at(0) has an element to
    // return.
    return numbers_from(at, 1, low, high).at(0);
  }

  // Takes what stands between the next two quotes after the colon. Escapes are not decoded, so a
  // value ends at its first quote.
  std::string word(const std::string& key) const {
    const size_t open = text_.find('"', after_key(key));
    // If open is npos, open + 1 wraps to 0 and this is still a valid search; the test below then
    // rejects the missing quote.
    const size_t close = text_.find('"', open + 1);
    if (open == std::string::npos || close == std::string::npos)
      throw assets::AssetError(name_, 0, 0, "broken \"" + key + "\"");
    return text_.substr(open + 1, close - open - 1);
  }

  // The first count numbers from at on, skipping brackets, commas and blanks; each within
  // [low, high].
  std::vector<int> numbers_from(size_t at, size_t count, int low, int high) const {
    std::vector<int> out;
    while (out.size() < count && at < text_.size()) {
      const char c = text_[at];
      // The cast keeps bytes above 0x7F from reaching isdigit as negative values, for which it is
      // undefined.
      if (std::isdigit(uint8_t(c))) {
        const size_t start = at;
        int v = 0;
        // Stopping as soon as v passes high keeps a long run of digits from overflowing int. With
        // high 255, "99999" stops at 999, which is also what the message quotes.
        while (at < text_.size() && std::isdigit(uint8_t(text_[at])) && v <= high)
          v = v * 10 + (text_[at++] - '0');
        if (v < low || v > high)
          throw assets::AssetError(name_, 0, 0,
                                   "byte " + std::to_string(start) + ": " +
                                       text_.substr(start, at - start) + " is not within " +
                                       std::to_string(low) + "-" + std::to_string(high));
        out.push_back(v);
      } else if (c == '[' || c == ']' || c == ',' || std::isspace(uint8_t(c))) {
        ++at;
      } else {
        // A minus sign or a decimal point ends up here too: the arrays hold plain non-negative
        // integers.
        throw assets::AssetError(name_, 0, 0,
                                 "byte " + std::to_string(at) + ": unexpected '" +
                                     std::string(1, c) + "' in the shot's numbers");
      }
    }
    if (out.size() < count) throw assets::AssetError(name_, 0, 0, "the shot ends too early");
    return out;
  }

 private:
  std::string text_, name_;
};

}  // namespace

View shot_view(const std::string& path, const std::string& font_file) {
  const assets::Bytes data = assets::read_file(path);
  return parse_shot(std::string(data.begin(), data.end()), path, font_file);
}

View parse_shot(const std::string& text, const std::string& path, const std::string& font_file) {
  const ShotText shot(text, path);
  View view;
  view.mode = uint8_t(shot.number("mode", 0, 255));
  if (view.mode != 3 && view.mode != 0x26)
    throw assets::AssetError(
        path, 0, 0, "the shot is of mode " + std::to_string(view.mode) + "; 3 or 38 (0x26)");
  const int rows = shot.number("rows", 1, 60);
  view.pixel_mask = uint8_t(shot.number("pixel_mask", 0, 255));
  if (shot.word("font") == "user" && font_file.empty())
    throw assets::AssetError(path, 0, 0,
                             "the shot uses a character set of its own: give it with --font");
  // font_file is ignored for a shot with the standard font. A user font in mode 0x26 is refused by
  // font_for.
  view.font = font_for(view.mode == 0x26 ? 0x26 : 3, shot.word("font") == "user" ? font_file : "");
  // Each row is 80 pairs of character and attribute, so 25 rows need 4000 numbers.
  const auto cells = shot.numbers_from(shot.after_key("cells"), size_t(rows) * 160, 0, 255);
  view.screen = assets::Screen(rows);
  for (size_t i = 0; i < cells.size(); ++i) view.screen.cells[i] = uint8_t(cells[i]);
  // Colour components are the DAC's 6-bit values, three to an entry: entry 7 starts at number 21.
  const auto dac = shot.numbers_from(shot.after_key("dac"), 256 * 3, 0, 63);
  for (size_t i = 0; i < 256; ++i)
    for (size_t k = 0; k < 3; ++k) view.dac[i][k] = uint8_t(dac[i * 3 + k]);
  return view;
}

}  // namespace asset_view
