// SPDX-License-Identifier: GPL-2.0-or-later
// hsc_module.h: the structure of an HSC-Tracker module as the intro's player is handed it.
//
// Exactly 10,803 bytes: 128 instruments of 12 bytes, a 51-byte order list (23 used entries,
// then the end mark 0xFF; an entry is a pattern 0-7, or 0x80 + n, a jump to entry n < 8 that
// names a pattern), and 8 patterns of 64 rows x 9 channels x 2 bytes.
#pragma once

#include <string>

#include "tools/assetlib/file_io.h"

namespace assets {

constexpr size_t kHscSize = 10803;
constexpr size_t kHscInstruments = 128 * 12;
constexpr size_t kHscOrderEntries = 51;
constexpr size_t kHscUsedOrders = 23;
constexpr size_t kHscPatterns = 8;
constexpr size_t kHscPatternSize = 64 * 9 * 2;

// Throws AssetError naming the offending byte's offset and what it should be.
void check_hsc_module(const Bytes& module, const std::string& name);

}  // namespace assets
