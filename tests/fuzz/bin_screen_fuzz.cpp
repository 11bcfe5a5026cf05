// SPDX-License-Identifier: GPL-2.0-or-later
// bin_screen_fuzz.cpp: libFuzzer target: the raw screen reader on any bytes gives cells or an
// error, and what it reads writes back to the same cells.
#include <cstddef>
#include <cstdint>

#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/bin_screen.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const assets::Screen screen = assets::parse_bin(assets::Bytes(data, data + size), 25, "fuzz");
    if (screen.cells.size() != 25 * assets::kRowBytes) __builtin_trap();
    if (assets::parse_bin(assets::write_bin(screen, {}), 25, "again").cells != screen.cells)
      __builtin_trap();
  } catch (const assets::AssetError&) {
  }
  return 0;
}
