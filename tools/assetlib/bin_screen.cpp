// SPDX-License-Identifier: GPL-2.0-or-later
// bin_screen.cpp: raw screen dumps.
#include "tools/assetlib/bin_screen.h"

#include <algorithm>

#include "tools/assetlib/asset_error.h"
#include "tools/sauce/sauce.h"

namespace assets {

// Converts between raw cell dumps and a Screen. Reading cuts off the SAUCE trailer first, so the
// row arithmetic sees cell bytes alone; writing puts a refilled trailer after the cells, and the
// iCE setting travels only in that record.
Screen parse_bin(const Bytes& data, int rows, const std::string& name) {
  const sauce::Split split = sauce::split(data);
  size_t size = split.content_size;
  // With 325 bytes, 2 rows are whole and 5 bytes remain, so the error names row 3, column 3, the
  // first incomplete cell.
  if (size % kRowBytes != 0)
    throw AssetError(
        name, int(size / kRowBytes) + 1, int(size % kRowBytes) / 2 + 1,
        "a raw screen must be whole rows of 160 bytes; it has " + std::to_string(size) + " bytes");
  const int file_rows = int(size / kRowBytes);
  if (file_rows > rows)
    throw AssetError(name, rows + 1, 1,
                     "the picture has " + std::to_string(file_rows) + " rows; at most " +
                         std::to_string(rows) + " fit");
  Screen screen(rows);
  std::copy(data.begin(), data.begin() + long(size), screen.cells.begin());
  screen.ice = split.record && split.record->ice();
  return screen;
}

Bytes write_bin(const Screen& screen, const sauce::Record& meta) {
  Bytes data = screen.cells;
  sauce::Record record = meta;
  // Taken before the trailer is appended, so the size covers the cells alone.
  record.file_size = uint32_t(data.size());
  record.data_type = 5;
  record.file_type = kColumns / 2;
  for (uint16_t& t : record.tinfo) t = 0;
  record.flags = uint8_t((meta.flags & ~0x01) | (screen.ice ? 0x01 : 0x00));
  const Bytes trailer = sauce::encode_trailer(record);
  data.insert(data.end(), trailer.begin(), trailer.end());
  return data;
}

}  // namespace assets
