// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer.h: the sound of the machine: the PC speaker's square wave and the AdLib chip
// driven by the HSC-Tracker player, mixed into one mono stream.
//
// Two ways to drive it. Clocked (headless): every change carries its machine time and
// render_until() renders exactly the samples up to a machine time, so a capture is the same in
// every run. Free-running (real-time hosts): the audio thread calls render() for what the device
// asks, and changes apply from the next sample. The player's 18.2 Hz tick is counted in samples
// in both, so the music keeps time whatever the program's thread does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/opl_log.h"

namespace pc {

class Mixer {
 public:
  static constexpr int kRateHz = 44100;

  Mixer();
  ~Mixer();
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // State changes, each at machine time t_us (the program's thread).
  void set_speaker(unsigned hz, uint64_t t_us);  // 0 = silent
  void music_start(const uint8_t* module, size_t size, uint64_t t_us);
  void music_fade(uint64_t t_us);
  void music_stop(uint64_t t_us);

  // Clocked use: samples up to machine time t_us are appended to the capture (if one is set).
  void set_capture(std::vector<int16_t>* capture);
  void render_until(uint64_t t_us);

  // Every write to the FM chip from the next sample on goes into log (timed in samples at
  // kRateHz from there), beginning with the chip's registers as they stand; stop_opl_log sets
  // its length and lets it go. Safe from any thread.
  void start_opl_log(OplLog* log);
  void stop_opl_log();

  // Free-running use: fills frames mono samples (the audio thread).
  void render(int16_t* out, size_t frames);
  // Free-running use: while on, what render() makes is kept as well (up to a minute), for a
  // recording to take from any thread; off drops what was kept.
  void set_live_capture(bool on);
  void take_live_samples(std::vector<int16_t>& out);  // appends what was kept, oldest first
  // Free-running use: the next frames samples pass unrendered (nothing would play them); the
  // music keeps its time.
  void skip(size_t frames);
  void set_free_running(bool on);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pc
