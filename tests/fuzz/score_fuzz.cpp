// SPDX-License-Identifier: GPL-2.0-or-later
// score_fuzz.cpp: libFuzzer target: any text is a score or an error at a line, and every module
// a score compiles to (solo channels too) is one the player can walk safely.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sound/mixer_hsc_module.h"
#include "tools/assetlib/asset_error.h"
#include "tools/hsc-compose/module.h"
#include "tools/hsc-compose/score.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const hsc_compose::Song song =
        hsc_compose::parse_score(std::string(reinterpret_cast<const char*>(data), size), "fuzz");
    std::vector<uint8_t> module = hsc_compose::build_module(song);
    if (module.size() != pc::hsc::module_size(module.data()) || pc::hsc::check_module(module))
      __builtin_trap();
    module = hsc_compose::solo_channels(std::move(module), size % 512);
    if (pc::hsc::check_module(module)) __builtin_trap();
  } catch (const assets::AssetError&) {
  }
  return 0;
}
