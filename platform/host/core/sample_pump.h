// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/sample_pump.h: the machine's sound for a host that pushes it to its output
// (the web page's worklet), rather than being pulled by an audio callback as the window is:
// rendered a little ahead of real time, posted a block at a time, and silence told once so that
// the output can be let go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/sound/mixer.h"

namespace pc {

class SampleSink {
 public:
  virtual ~SampleSink() = default;
  virtual void play(std::span<const int16_t> samples) = 0;
  // True after a second of silence (nothing is posted meanwhile); false when a sample sounds
  // again, just before it is posted.
  virtual void set_quiet(bool quiet) = 0;
  // Whether anything plays what is posted (an audio device runs). While nothing does, no sound
  // is rendered, and the music only keeps its time.
  virtual bool listening() const { return true; }
};

class SamplePump {
 public:
  // Samples are rendered this far ahead of the clock, which covers a late wake-up, and posted in
  // blocks of at least this many (each post costs more than its samples).
  static constexpr uint64_t kLead_us = 70'000;
  static constexpr size_t kBlockSamples = 1536;                    // 35 ms
  static constexpr uint64_t kSilenceBeforeQuiet = Mixer::kRateHz;  // a second of zeros

  explicit SamplePump(SampleSink& sink) : sink_(sink) {}

  // The sound's time 0 on the monotonic clock.
  void start(uint64_t monotonic_us) { origin_us_ = monotonic_us; }
  // Renders the samples due by monotonic_us plus the lead (at most a second at once, so that no
  // call takes long) and posts whole blocks; while nobody listens, lets them pass unrendered
  // (after a silence told, they are still rendered, cheaply, to hear the sound come back).
  void pump(Mixer& mixer, uint64_t monotonic_us);
  // The run is over: the output goes quiet.
  void end() {
    quiet_ = true;
    sink_.set_quiet(true);
  }
  bool quiet() const { return quiet_; }
  // Whether it posts what it renders: not quiet, and someone listens.
  bool posting() const { return !quiet_ && sink_.listening(); }

 private:
  SampleSink& sink_;
  uint64_t origin_us_ = 0;
  uint64_t samples_due_ = 0;     // rendered so far
  uint64_t silent_run_ = 0;      // zero samples in a row
  bool quiet_ = false;           // the sink was told the sound is silent
  std::vector<int16_t> fresh_;   // rendered at this call
  std::vector<int16_t> unsent_;  // rendered, waiting for a block's worth
};

}  // namespace pc
