// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_speaker.cpp: square-wave synthesis for the PC speaker.
#include "platform/sound/mixer_speaker.h"

namespace pc {
namespace {

// Correction of a unit step at phase 0 for a wave advancing dt a sample.
double blep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

}  // namespace

int SpeakerWave::next() {
  if (hz_ == 0) return 0;
  const double dt = static_cast<double>(hz_) / rate_hz_;
  if (dt >= 0.5) return 0;  // above the audio band: the cone cannot follow
  double value = phase_ < 0.5 ? 1.0 : -1.0;
  value += blep(phase_, dt);
  double falling = phase_ + 0.5;
  if (falling >= 1.0) falling -= 1.0;
  value -= blep(falling, dt);
  phase_ += dt;
  if (phase_ >= 1.0) phase_ -= 1.0;
  return static_cast<int>(value * kLevel);
}

}  // namespace pc
