// SPDX-License-Identifier: GPL-2.0-or-later
// key_script_fuzz.cpp: libFuzzer target: any text is a key script or a fault at a position;
// a fault leaves the keys as they were, and the times never run backwards.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/host/headless/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<pc::ScriptKey> keys(1);
  uint64_t time_ms = 0;
  std::string error;
  const bool ok = pc::parse_key_script(std::string_view(reinterpret_cast<const char*>(data), size),
                                       keys, time_ms, &error);
  if (!ok && (keys.size() != 1 || error.find("at offset ") != 0)) __builtin_trap();
  for (size_t i = 1; i < keys.size(); ++i)
    if (keys[i].time_ms < keys[i - 1].time_ms) __builtin_trap();
  return 0;
}
