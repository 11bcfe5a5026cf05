// SPDX-License-Identifier: GPL-2.0-or-later
// ansi_reader.cpp: an ANSI-BBS interpreter over a grid of cells, strict about what it accepts.
#include "tools/assetlib/ansi_reader.h"

#include <algorithm>
#include <vector>

#include "tools/assetlib/asset_error.h"

namespace assets {
namespace {

// Plays the bytes of an ANSI picture onto a fixed grid of cells and stops with an error at a
// control sequence it does not support. parse_ansi separates the SAUCE record, checks its size
// against the grid and runs an Interpreter over the content alone. There, run sends printable
// bytes to put and sequences to escape, which moves the cursor, erases, or changes the pen through
// sgr. Cursor, pen and pending wrap are the state these share: put stamps each cell with the pen
// as it is at that moment.
constexpr uint8_t kAnsiToVga[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Pen {
  int fg = 7, bg = 0;
  bool bold = false, blink = false, reverse = false;
  // Reverse swaps only the colours, while bold and blink stay in bits 3 and 7. Bold red on blue is
  // 0x1C, and reversed it is 0x49: the former background becomes the bright foreground.
  uint8_t attr() const {
    const int f = reverse ? bg : fg, b = reverse ? fg : bg;
    return uint8_t(f | (bold ? 8 : 0) | b << 4 | (blink ? 0x80 : 0));
  }
};

// Good for one run, since run moves the picture out. It keeps references to the data and the name,
// so both must outlive it.
class Interpreter {
 public:
  Interpreter(const Bytes& data, size_t size, int rows, const std::string& name)
      : data_(data), size_(size), name_(name), picture_{Screen(rows), std::nullopt, 0} {}

  AnsiPicture run() {
    while (at_ < size_) {
      const uint8_t c = data_[at_];
      if (c == 0x1A) break;
      switch (c) {
        // escape sets at_ past the sequence itself, so continue skips the advance below.
        case 0x1B: escape(); continue;
        case '\r':
          col_ = 0;
          pending_wrap_ = false;
          break;
        // A line feed also returns to column 0, so files without carriage returns read the same.
        // It may move the cursor below the grid; only a character written there is an error, so a
        // final newline after the last row is harmless.
        case '\n':
          ++row_;
          col_ = 0;
          pending_wrap_ = false;
          break;
        // These cases share one fail, which does not return, so control never falls into put.
        case 0x07:
        case 0x08:
        case 0x09: fail(at_, "control byte " + std::to_string(c) + " is not allowed in a picture");
        default: put(c);
      }
      advance(1);
    }
    return std::move(picture_);
  }

 private:
  // Finds the position by counting again from the start of the data. Line and column start at 1
  // and count bytes of the file, escape sequences included, not cells of the picture.
  [[noreturn]] void fail(size_t at, const std::string& message) const {
    int line = 1, column = 1;
    for (size_t i = 0; i < at; ++i) {
      if (data_[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    throw AssetError(name_, line, column, message);
  }

  void advance(size_t n) { at_ += n; }

  void put(uint8_t c) {
    // After a character in the last column the cursor stays there and wraps only when another
    // character comes. A full row of 80 followed by a line feed thus moves down one row, not two.
    if (pending_wrap_) {
      ++row_;
      col_ = 0;
      pending_wrap_ = false;
    }
    if (row_ >= picture_.screen.rows)
      fail(at_, "the picture is taller than " + std::to_string(picture_.screen.rows) + " rows");
    picture_.screen.ch(row_, col_) = c;
    picture_.screen.attr(row_, col_) = pen_.attr();
    // Only written characters count as drawn; erasing does not raise this number.
    picture_.rows_drawn = std::max(picture_.rows_drawn, row_ + 1);
    if (col_ == kColumns - 1)
      pending_wrap_ = true;
    else
      ++col_;
  }

  void escape() {
    const size_t start = at_;
    if (at_ + 1 >= size_ || data_[at_ + 1] != '[') fail(start, "ESC must be followed by '['");
    size_t i = at_ + 2;
    const bool priv = i < size_ && data_[i] == '?';
    if (priv) ++i;
    std::vector<int> params;
    // -1 marks a parameter left out: "ESC[;5H" gives -1 and 5, which leads to row 0, column 4.
    int value = -1;
    // Values are capped at 9999, so a long run of digits cannot overflow int here or in the cursor
    // sums below.
    while (i < size_ && ((data_[i] >= '0' && data_[i] <= '9') || data_[i] == ';')) {
      if (data_[i] == ';') {
        params.push_back(value);
        value = -1;
      } else
        value = std::min((value < 0 ? 0 : value) * 10 + (data_[i] - '0'), 9999);
      ++i;
    }
    // Keeps the empty parameter after a trailing ';', while a sequence without parameters leaves
    // the list empty.
    if (value >= 0 || !params.empty()) params.push_back(value);
    if (i >= size_) fail(start, "unfinished escape sequence");
    const uint8_t final_byte = data_[i];
    const std::string text(data_.begin() + long(start) + 1, data_.begin() + long(i) + 1);
    // Zero counts as left out, so "ESC[0C" moves one column, just as "ESC[C" does.
    auto param = [&](size_t k, int fallback) {
      return k < params.size() && params[k] > 0 ? params[k] : fallback;
    };
    if (priv) {
      // Private modes 7 and 33 are accepted, set or reset, but change nothing. The picture's ice
      // flag comes from the SAUCE record alone.
      if ((final_byte == 'h' || final_byte == 'l') && params.size() == 1 &&
          (params[0] == 7 || params[0] == 33)) {
        at_ = i + 1;
        return;
      }
      fail(start, "unsupported escape sequence ESC" + text);
    }
    const int n = param(0, 1);
    switch (final_byte) {
      case 'm': sgr(params, start, text); break;
      case 'A': row_ = std::max(0, row_ - n); break;
      case 'B': row_ = std::min(picture_.screen.rows - 1, row_ + n); break;
      case 'C': col_ = std::min(kColumns - 1, col_ + n); break;
      case 'D': col_ = std::max(0, col_ - n); break;
      case 'H':
      case 'f':
        // Positions in the file start at 1 and are clamped to the grid: "ESC[12;40H" goes to row
        // 11, column 39.
        row_ = std::min(picture_.screen.rows, param(0, 1)) - 1;
        col_ = std::min(kColumns, param(1, 1)) - 1;
        break;
      case 's':
        saved_row_ = row_;
        saved_col_ = col_;
        break;
      // Without an earlier save this goes to the top left, where the saved position starts.
      case 'u':
        row_ = saved_row_;
        col_ = saved_col_;
        break;
      case 'K':
        if (params.size() > 1 || param(0, 0) != 0)
          fail(start, "only ESC[K (erase to the end of the line) is supported");
        // The row may lie below the grid after a line feed, and then there is nothing to erase.
        // With a wrap pending the loop starts past the last column, so the character just written
        // there survives.
        if (row_ < picture_.screen.rows)
          for (int c = pending_wrap_ ? kColumns : col_; c < kColumns; ++c) {
            picture_.screen.ch(row_, c) = ' ';
            picture_.screen.attr(row_, c) = pen_.attr();
          }
        break;
      case 'J':
        if (params.size() != 1 || params[0] != 2)
          fail(start, "only ESC[2J (clear the screen) is supported");
        for (int r = 0; r < picture_.screen.rows; ++r)
          for (int c = 0; c < kColumns; ++c) {
            picture_.screen.ch(r, c) = ' ';
            picture_.screen.attr(r, c) = pen_.attr();
          }
        row_ = col_ = 0;
        break;
      default: fail(start, "unsupported escape sequence ESC" + text);
    }
    // A cursor move cancels the wrap. A colour change must not, or the character after it would
    // overwrite the last column instead of starting the next row.
    if (final_byte != 'm' && final_byte != 'K') pending_wrap_ = false;
    at_ = i + 1;
  }

  // Codes apply from left to right, so "0;1;31" resets, then sets bold and red, giving attribute
  // 0x0C. The table is needed because ANSI numbers red 1 and blue 4, while the VGA attribute has
  // them the other way round.
  void sgr(const std::vector<int>& params, size_t start, const std::string& text) {
    const std::vector<int> list = params.empty() ? std::vector<int>{0} : params;
    for (int p : list) {
      if (p < 0) p = 0;
      if (p == 0)
        pen_ = Pen{};
      else if (p == 1)
        pen_.bold = true;
      else if (p == 5)
        pen_.blink = true;
      else if (p == 7)
        pen_.reverse = true;
      else if (p == 22)
        pen_.bold = false;
      else if (p == 25)
        pen_.blink = false;
      else if (p == 27)
        pen_.reverse = false;
      else if (p >= 30 && p <= 37)
        pen_.fg = kAnsiToVga[p - 30];
      else if (p == 39)
        pen_.fg = 7;
      else if (p >= 40 && p <= 47)
        pen_.bg = kAnsiToVga[p - 40];
      else if (p == 49)
        pen_.bg = 0;
      else
        fail(start, "unsupported colour code " + std::to_string(p) + " in ESC" + text);
    }
  }

  const Bytes& data_;
  size_t size_;
  const std::string& name_;
  AnsiPicture picture_;
  size_t at_ = 0;
  int row_ = 0, col_ = 0, saved_row_ = 0, saved_col_ = 0;
  bool pending_wrap_ = false;
  Pen pen_;
};

}  // namespace

AnsiPicture parse_ansi(const Bytes& data, int rows, const std::string& name) {
  const sauce::Split split = sauce::split(data);
  if (split.record) {
    const sauce::Record& r = *split.record;
    // A width or height of zero in the record means not given and passes both checks.
    if (r.tinfo[0] != 0 && r.tinfo[0] != kColumns)
      throw AssetError(
          name, 0, 0,
          "SAUCE says the picture is " + std::to_string(r.tinfo[0]) + " columns wide; 80 needed");
    if (r.tinfo[1] > rows)
      throw AssetError(name, 0, 0,
                       "SAUCE says the picture has " + std::to_string(r.tinfo[1]) +
                           " rows; at most " + std::to_string(rows) + " fit");
  }
  // Ending at content_size keeps the bytes of the SAUCE record from being drawn as characters.
  AnsiPicture picture = Interpreter(data, split.content_size, rows, name).run();
  picture.sauce = split.record;
  picture.screen.ice = split.record && split.record->ice();
  return picture;
}

}  // namespace assets
