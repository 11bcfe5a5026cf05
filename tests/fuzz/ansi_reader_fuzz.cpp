// SPDX-License-Identifier: GPL-2.0-or-later
// ansi_reader_fuzz.cpp: libFuzzer entry for the ANSI reader: any bytes give cells or an error.
#include <cstddef>
#include <cstdint>

#include "tools/assetlib/ansi_reader.h"
#include "tools/assetlib/asset_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const assets::AnsiPicture picture =
        assets::parse_ansi(assets::Bytes(data, data + size), 25, "fuzz");
    if (picture.screen.cells.size() != 25 * 160 || picture.rows_drawn > 25) __builtin_trap();
  } catch (const assets::AssetError&) {
  }
  return 0;
}
