// SPDX-License-Identifier: GPL-2.0-or-later
// tools/hsc-compose/render.cpp: a module played through the machine's mixer on a clock of its own.
#include "tools/hsc-compose/render.h"

#include "platform/sound/mixer.h"

namespace hsc_compose {
namespace {

uint64_t us(double seconds) { return static_cast<uint64_t>(seconds * 1e6 + 0.5); }

}  // namespace

std::vector<int16_t> render_module(const std::vector<uint8_t>& module, const RenderPlan& plan) {
  pc::Mixer mixer;
  std::vector<int16_t> samples;
  mixer.set_capture(&samples);
  mixer.music_start(module.data(), module.size(), 0);
  if (plan.fade_at) mixer.music_fade(us(*plan.fade_at));
  if (plan.stop_at) mixer.music_stop(us(*plan.stop_at));
  mixer.render_until(us(plan.seconds));
  return samples;
}

}  // namespace hsc_compose
