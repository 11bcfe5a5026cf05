// SPDX-License-Identifier: GPL-2.0-or-later
// shot_json_fuzz.cpp: libFuzzer target: any text is a screen shot that renders, or an error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/asset-view/shot_json.h"
#include "tools/asset-view/view_render.h"
#include "tools/assetlib/asset_error.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const asset_view::View view =
        asset_view::parse_shot(std::string(reinterpret_cast<const char*>(data), size), "fuzz", "");
    const pc::RgbImage image = asset_view::render_view(view, 1);
    if (image.pixels.size() != size_t(image.width) * size_t(image.height) * 3) __builtin_trap();
  } catch (const assets::AssetError&) {
  }
  return 0;
}
