// SPDX-License-Identifier: GPL-2.0-or-later
// ansi_writer.cpp: one SGR per colour change, rows ended by CR LF unless full, default blanks left
// out.
#include "tools/assetlib/ansi_writer.h"

#include <algorithm>

#include "tools/assetlib/asset_error.h"

namespace assets {
namespace {

constexpr uint8_t kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool unwritable(uint8_t c) {
  return c == 7 || c == 8 || c == 9 || c == 10 || c == 13 || c == 26 || c == 27;
}

std::string sgr(uint8_t attr) {
  std::string s = "\x1b[0";
  if (attr & 0x08) s += ";1";
  if (attr & 0x80) s += ";5";
  s += ";3" + std::to_string(kVgaToAnsi[attr & 7]);
  s += ";4" + std::to_string(kVgaToAnsi[(attr >> 4) & 7]) + "m";
  return s;
}

}  // namespace

Bytes write_ansi(const Screen& screen, const sauce::Record& meta, const std::string& name) {
  std::string out = "\x1b[0m";
  int pen = kUnwrittenAttr;
  bool after_full_row = false;
  for (int r = 0; r < screen.rows; ++r) {
    int end = kColumns;
    while (end > 0 && screen.ch(r, end - 1) == kUnwrittenChar &&
           screen.attr(r, end - 1) == kUnwrittenAttr)
      --end;
    // Readers differ after the 80th column: some wrap at once, some only when the next
    // character comes. A row that follows a full one is written without a line break before
    // it and with at least one cell, which both kinds put at its first column.
    if (after_full_row) end = std::max(end, 1);
    for (int c = 0; c < end; ++c) {
      const uint8_t ch = screen.ch(r, c), attr = screen.attr(r, c);
      if (unwritable(ch))
        throw AssetError(name, r + 1, c + 1,
                         "character " + std::to_string(ch) + " cannot be written to an ANSI file");
      if (attr != pen) {
        out += sgr(attr);
        pen = attr;
      }
      out += char(ch);
    }
    after_full_row = end == kColumns;
    if (r + 1 < screen.rows && !after_full_row) out += "\r\n";
  }
  out += "\x1b[0m";
  Bytes data(out.begin(), out.end());
  sauce::Record record = meta;
  record.file_size = uint32_t(data.size());
  record.data_type = 1;
  record.file_type = 1;
  record.tinfo[0] = kColumns;
  record.tinfo[1] = uint16_t(screen.rows);
  record.flags = uint8_t((meta.flags & ~0x01) | (screen.ice ? 0x01 : 0x00));
  const Bytes trailer = sauce::encode_trailer(record);
  data.insert(data.end(), trailer.begin(), trailer.end());
  return data;
}

}  // namespace assets
