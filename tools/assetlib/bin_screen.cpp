// bin_screen.cpp: raw screen dumps.
#include "tools/assetlib/bin_screen.h"

#include <algorithm>

#include "tools/assetlib/asset_error.h"
#include "tools/sauce/sauce.h"

namespace assets {

Screen parse_bin(const Bytes& data, int rows, const std::string& name) {
  const sauce::Split split = sauce::split(data);
  size_t size = split.content_size;
  if (size % kRowBytes != 0)
    throw AssetError(name, int(size / kRowBytes) + 1, int(size % kRowBytes) / 2 + 1,
                     "a raw screen must be whole rows of 160 bytes; it has " + std::to_string(size) + " bytes");
  const int file_rows = int(size / kRowBytes);
  if (file_rows > rows)
    throw AssetError(name, rows + 1, 1, "the picture has " + std::to_string(file_rows) + " rows; at most " + std::to_string(rows) + " fit");
  Screen screen(rows);
  std::copy(data.begin(), data.begin() + long(size), screen.cells.begin());
  screen.ice = split.record && split.record->ice();
  return screen;
}

Bytes write_bin(const Screen& screen) { return screen.cells; }

}  // namespace assets
