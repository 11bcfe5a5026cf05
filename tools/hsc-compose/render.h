// SPDX-License-Identifier: GPL-2.0-or-later
// tools/hsc-compose/render.h: a module played through the machine's mixer, to listen to.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace hsc_compose {

struct RenderPlan {
  double seconds = 30.0;
  std::optional<double> fade_at;  // music_fade at this time
  std::optional<double> stop_at;  // music_stop at this time
};

// Mono samples at the mixer's rate, clocked: the same bytes on every run.
std::vector<int16_t> render_module(const std::vector<uint8_t>& module, const RenderPlan& plan);

}  // namespace hsc_compose
