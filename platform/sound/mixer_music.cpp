// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_music.cpp: drives AdPlug's HSC player from memory on the fading chip.
#include "platform/sound/mixer_music.h"

#include <adplug/fprovide.h>
#include <adplug/hsc.h>
#include <binstr.h>

#include <algorithm>
#include <string>

#include "platform/sound/mixer_hsc_module.h"

namespace pc {
namespace {

// Serves the module's bytes to the player's loader as if they were a file: no file is read.
class ModuleProvider final : public CFileProvider {
 public:
  explicit ModuleProvider(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  // The loader's interface hands out and takes back a raw stream; close() deletes it.
  binistream* open(std::string) const override {
    return new binisstream(bytes_.data(), bytes_.size());
  }
  void close(binistream* f) const override { delete f; }

 private:
  std::vector<uint8_t>& bytes_;
};

constexpr double kDcPole = 0.99886;  // 1 - 2 pi 8 Hz / 44.1 kHz

// The player's loader looks at the name's extension only.
constexpr const char* kModuleName = "module.hsc";

}  // namespace

MusicPlayer::MusicPlayer(int rate_hz)
    : rate_hz_(static_cast<uint64_t>(rate_hz)),
      opl_(rate_hz),
      ramp_samples_(std::max<uint64_t>(1, rate_hz_ * kStopRampMs / 1000)) {
  opl_.set_sink(&logger_);
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::start_log(OplLog* log) {
  log->rate_hz = static_cast<int>(rate_hz_);
  logger_.set_now(samples_);
  logger_.start(log);
}

void MusicPlayer::stop_log() {
  logger_.set_now(samples_);
  logger_.stop();
}

bool MusicPlayer::start(std::vector<uint8_t> module) {
  logger_.set_now(samples_);
  halt();
  // The player walks whatever it is given: a module it would read outside its tables in is
  // never handed to it.
  if (hsc::check_module(module)) return false;
  module_ = std::move(module);
  auto player = std::make_unique<ChscPlayer>(&opl_);
  if (!player->load(kModuleName, ModuleProvider(module_))) {
    opl_.silence();
    return false;
  }
  player_ = std::move(player);
  playing_ = true;
  fading_ = false;
  ticks_ = 0;
  phase_ = rate_hz_ * kTimerDivisor;  // due at once
  return true;
}

void MusicPlayer::fade() {
  if (playing_) fading_ = true;
}

void MusicPlayer::stop() {
  if (playing_ && ramp_left_ == 0) ramp_left_ = ramp_samples_;
}

void MusicPlayer::halt() {
  logger_.set_now(samples_);
  playing_ = false;
  fading_ = false;
  ramp_left_ = 0;
  player_.reset();
  opl_.silence();
  dc_in_ = dc_out_ = 0.0;
}

unsigned MusicPlayer::order() const { return player_ ? player_->getorder() : 0; }
unsigned MusicPlayer::row() const { return player_ ? player_->getrow() : 0; }

void MusicPlayer::tick() {
  // The player's own end flag is ignored: at the end mark it has gone back to the first order
  // entry, and the tune goes on from there.
  player_->update();
  ++ticks_;
  if (!fading_) return;
  opl_.set_fade(opl_.fade() + 1);
  // At full attenuation a loud voice is still 47 dB down, not gone: the fade ends in silence.
  if (opl_.fade() == FadingOpl::kMaxAttenuation) stop();
}

void MusicPlayer::render(int16_t* out, size_t frames) {
  const uint64_t period = rate_hz_ * kTimerDivisor;
  while (frames > 0) {
    if (ramp_left_ == 0 && phase_ >= period) {
      phase_ -= period;
      logger_.set_now(samples_);
      tick();
    }
    if (!playing_) {
      if (out != nullptr) std::fill(out, out + frames, int16_t{0});
      samples_ += frames;
      return;
    }
    const uint64_t until_tick = (period - phase_ + kTimerHz - 1) / kTimerHz;
    const uint64_t span = ramp_left_ > 0 ? ramp_left_ : until_tick;
    const size_t n = static_cast<size_t>(std::min<uint64_t>(frames, span));
    if (out != nullptr) {
      opl_.render(out, n);
      for (size_t i = 0; i < n; ++i) {
        const double x = out[i];
        dc_out_ = x - dc_in_ + kDcPole * dc_out_;
        dc_in_ = x;
        double y = dc_out_;
        if (ramp_left_ > 0)
          y *= static_cast<double>(ramp_left_ - i) / static_cast<double>(ramp_samples_ + 1);
        out[i] = static_cast<int16_t>(std::clamp(y, -32768.0, 32767.0));
      }
      out += n;
    }
    samples_ += n;
    if (ramp_left_ > 0) {
      ramp_left_ -= n;
      if (ramp_left_ == 0) halt();
    } else {
      phase_ += n * kTimerHz;
    }
    frames -= n;
  }
}

}  // namespace pc
