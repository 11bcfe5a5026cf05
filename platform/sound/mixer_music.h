// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_music.h: the HSC-Tracker player on the AdLib chip, ticking at 18.2 Hz in
// samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/sound/mixer_opl.h"
#include "platform/sound/opl_log.h"

class ChscPlayer;

namespace pc {

class MusicPlayer {
 public:
  // The PC's timer: 1193182 Hz divided by 65536, counted exactly in samples.
  static constexpr uint64_t kTimerHz = 1193182;
  static constexpr uint64_t kTimerDivisor = 65536;
  static constexpr int kFadeTicks = FadingOpl::kMaxAttenuation;
  static constexpr int kStopRampMs = 5;

  explicit MusicPlayer(int rate_hz);
  ~MusicPlayer();
  MusicPlayer(const MusicPlayer&) = delete;
  MusicPlayer& operator=(const MusicPlayer&) = delete;

  // Silences the chip at once, takes a copy of the module and plays it from its first order
  // entry; the first tick falls on the next sample. False (and silence) when the module cannot
  // be played safely (hsc::check_module) or the player refuses it.
  bool start(std::vector<uint8_t> module);
  void fade();  // one more step of attenuation on each of the next 63 ticks, then stop()
  // The sound ramps down to nothing over kStopRampMs (a cut from where the wave stands would
  // click), no tick is played meanwhile, and then the chip is silenced.
  void stop();

  // Renders frames samples (when out is null only the ticks are run: nobody listens, so the chip
  // is spared the work). Always writes frames samples to a non-null out.
  void render(int16_t* out, size_t frames);

  // Every write to the chip from now on into log (see OplLogger), timed in samples; stop ends it.
  void start_log(OplLog* log);
  void stop_log();

  // Position of the player, for tests and tools.
  unsigned order() const;
  unsigned row() const;
  uint64_t ticks() const { return ticks_; }

 private:
  void tick();
  void halt();  // the player gone and the chip silenced, at once

  uint64_t rate_hz_ = 0;
  FadingOpl opl_;
  OplLogger logger_;
  uint64_t samples_ = 0;  // rendered so far: the time of the chip's writes
  std::vector<uint8_t> module_;
  std::unique_ptr<ChscPlayer> player_;
  bool playing_ = false;
  bool fading_ = false;
  uint64_t ramp_samples_ = 0;  // the stop's ramp, in samples
  uint64_t ramp_left_ = 0;     // samples of the ramp still to play; 0: none under way
  uint64_t phase_ = 0;         // timer counts toward the next tick, in units of 1/kTimerHz samples
  uint64_t ticks_ = 0;
  // The card's output is AC-coupled: a one-pole high-pass (about 8 Hz) takes out the offset
  // that feedback voices leave, which would otherwise eat into the headroom.
  double dc_in_ = 0.0;
  double dc_out_ = 0.0;
};

}  // namespace pc
