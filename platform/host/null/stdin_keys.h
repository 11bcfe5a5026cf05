// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/null/stdin_keys.h: plain bytes of standard input as PC keys.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/machine/pc_keys.h"

namespace pc {

// Keeps only whether the last byte was a CR, so that a CR LF pair is one Enter.
class StdinKeyDecoder {
 public:
  std::vector<PcKey> feed(std::span<const uint8_t> bytes);

 private:
  bool after_cr_ = false;
};

}  // namespace pc
