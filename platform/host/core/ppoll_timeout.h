// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/ppoll_timeout.h: a wait's timeout as ppoll takes it.
#pragma once

#include <time.h>

#include <cstdint>
#include <optional>

namespace pc {

// Fills storage and returns it, or null (wait without end) when there is no timeout.
inline timespec* ppoll_timeout(std::optional<uint64_t> timeout_us, timespec& storage) {
  if (!timeout_us) return nullptr;
  storage.tv_sec = static_cast<time_t>(*timeout_us / 1'000'000);
  storage.tv_nsec = static_cast<long>(*timeout_us % 1'000'000) * 1000;
  return &storage;
}

}  // namespace pc
