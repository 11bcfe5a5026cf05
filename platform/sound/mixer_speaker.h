// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_speaker.h: the PC speaker's square wave, band-limited and phase-continuous.
#pragma once

#include <cstdint>

namespace pc {

class SpeakerWave {
 public:
  static constexpr int kLevel = 5000;  // moderate: about -16 dB of full scale

  explicit SpeakerWave(int rate_hz) : rate_hz_(rate_hz) {}

  // A new frequency keeps the phase, so a sweep has no click at each step. 0 is silence.
  void set_hz(unsigned hz) { hz_ = hz; }
  unsigned hz() const { return hz_; }

  // The next sample; the edges are smoothed (polyBLEP) so that high tones do not alias.
  int next();

 private:
  int rate_hz_ = 0;
  unsigned hz_ = 0;
  double phase_ = 0.0;  // 0..1, high in the first half
};

}  // namespace pc
