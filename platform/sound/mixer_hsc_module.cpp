// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_hsc_module.cpp: reads an HSC-Tracker module's length from its order list.
#include "platform/sound/mixer_hsc_module.h"

#include <algorithm>

namespace pc::hsc {

size_t pattern_count(const uint8_t* order_list) {
  size_t highest_plus_one = 1;
  for (size_t i = 0; i < kOrderEntries; ++i) {
    const uint8_t entry = order_list[i];
    if (entry < kMaxPatterns) {
      highest_plus_one = std::max<size_t>(highest_plus_one, entry + 1u);
    } else if (entry < kOrderJump || entry > kOrderLastJump) {
      break;
    }
  }
  return highest_plus_one;
}

size_t module_size(const uint8_t* module) {
  return kHeaderBytes + pattern_count(module + kInstrumentsBytes) * kPatternBytes;
}

}  // namespace pc::hsc
