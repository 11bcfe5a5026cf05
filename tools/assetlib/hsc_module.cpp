// SPDX-License-Identifier: GPL-2.0-or-later
// hsc_module.cpp: HSC module structure check.
#include "tools/assetlib/hsc_module.h"

#include "tools/assetlib/asset_error.h"

namespace assets {

void check_hsc_module(const Bytes& m, const std::string& name) {
  if (m.size() != kHscSize)
    throw AssetError(name, 0, 0,
                     "an HSC module here must be exactly " + std::to_string(kHscSize) +
                         " bytes; it has " + std::to_string(m.size()));
  // The player's loader drops a jump to an entry at or past the module's count of patterns,
  // and a jump lands on a pattern that is played at once.
  auto is_pattern = [&](size_t i) { return m[kHscInstruments + i] < kHscPatterns; };
  for (size_t i = 0; i < kHscUsedOrders; ++i) {
    const uint8_t entry = m[kHscInstruments + i];
    const bool jump =
        entry >= 0x80 && size_t(entry - 0x80) < kHscPatterns && is_pattern(entry - 0x80);
    if (!is_pattern(i) && !jump)
      throw AssetError(name, 0, 0,
                       "order entry " + std::to_string(i) + " (byte " +
                           std::to_string(kHscInstruments + i) + ") is " + std::to_string(entry) +
                           "; it must name a pattern 0-7 or jump to an entry 0-7 that names one");
  }
  if (m[kHscInstruments + kHscUsedOrders] != 0xFF)
    throw AssetError(name, 0, 0,
                     "order entry 23 (byte " + std::to_string(kHscInstruments + kHscUsedOrders) +
                         ") must be the end mark 0xFF");
}

}  // namespace assets
