// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/null/stdin_keys.cpp: plain bytes of standard input as PC keys.
#include "platform/host/null/stdin_keys.h"

#include <optional>

namespace pc {

// Turns each byte into at most one key; after_cr_ outlives the call, so a CR LF pair split across
// two reads still gives one Enter.
std::vector<PcKey> StdinKeyDecoder::feed(std::span<const uint8_t> bytes) {
  std::vector<PcKey> keys;
  for (const uint8_t b : bytes) {
    const bool lf_after_cr = b == '\n' && after_cr_;
    // Updated before the skip below: CR, 0, LF gives two Enters.
    after_cr_ = b == '\r';
    if (lf_after_cr || b == 0 || b >= 0x80) continue;
    uint8_t code = b;
    if (b == '\n') code = '\r';
    if (b == 0x7F) code = 0x08;
    if (const std::optional<PcKey> key = key_for_ascii(code)) keys.push_back(*key);
  }
  return keys;
}

}  // namespace pc
