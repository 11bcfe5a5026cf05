// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer.cpp: the machine's mono sound stream: speaker and AdLib music, clocked or
// live.
#include "platform/sound/mixer.h"

#include <algorithm>
#include <array>
#include <variant>

#include "platform/sound/mixer_music.h"
#include "platform/sound/mixer_speaker.h"

namespace pc {
namespace {

// The chip's output scaled so that the loudest passage of intro_song peaks near half of full
// scale (-6 dB): room for a busier tune and for the speaker on top, no clipping.
constexpr int kMusicGainNum = 6;
constexpr int kMusicGainDen = 5;

uint64_t sample_at(uint64_t t_us) {
  return t_us * static_cast<uint64_t>(Mixer::kRateHz) / 1000000u;
}

struct SpeakerChange {
  unsigned hz = 0;
};
struct MusicStart {
  std::vector<uint8_t> module;
};
struct MusicFade {};
struct MusicStop {};
using Change = std::variant<SpeakerChange, MusicStart, MusicFade, MusicStop>;

constexpr size_t kMaxPending = 4096;

}  // namespace

struct Mixer::Impl {
  // Guards the sound state; the program's thread holds it for clocked rendering, the audio thread
  // while it renders a buffer.
  std::mutex engine_lock;
  SpeakerWave speaker{kRateHz};
  MusicPlayer music{kRateHz};
  std::vector<int16_t>* capture = nullptr;
  bool live_capture = false;  // free-running: rendered samples kept in live
  std::vector<int16_t> live;
  uint64_t rendered = 0;  // samples rendered so far (clocked: since machine time 0)
  std::array<int16_t, 1024> chunk{};
  std::vector<std::pair<uint64_t, Change>> pending;  // clocked: changes by sample, in order

  // Free-running: changes wait here for the audio thread, under a lock held only to move them.
  std::mutex queue_lock;
  std::vector<Change> queue;
  std::vector<Change> taken;  // the audio thread's side; swapped with queue, so neither reallocates
  bool free_running = false;  // written under both locks

  void apply(Change& change) {
    if (auto* s = std::get_if<SpeakerChange>(&change)) {
      speaker.set_hz(s->hz);
    } else if (auto* m = std::get_if<MusicStart>(&change)) {
      music.start(std::move(m->module));
    } else if (std::holds_alternative<MusicFade>(change)) {
      music.fade();
    } else {
      music.stop();
    }
  }

  // Free-running: what waits for the audio thread applies now (the engine lock held).
  void apply_queued() {
    {
      std::lock_guard queue_guard(queue_lock);
      taken.swap(queue);
    }
    for (auto& change : taken) apply(change);
    taken.clear();
  }

  // Renders the next frames samples into out, or only keeps time when out is null.
  void render_samples(int16_t* out, size_t frames) {
    while (frames > 0) {
      const size_t n = std::min(frames, chunk.size());
      music.render(out != nullptr ? chunk.data() : nullptr, n);
      if (out != nullptr) {
        for (size_t i = 0; i < n; ++i) {
          const int value = chunk[i] * kMusicGainNum / kMusicGainDen + speaker.next();
          out[i] = static_cast<int16_t>(std::clamp(value, -32768, 32767));
        }
        out += n;
      }
      rendered += n;
      frames -= n;
    }
  }

  void render_span(uint64_t target) {
    if (target <= rendered) return;
    const size_t frames = static_cast<size_t>(target - rendered);
    if (capture == nullptr) {
      render_samples(nullptr, frames);
      return;
    }
    const size_t at = capture->size();
    capture->resize(at + frames);
    render_samples(capture->data() + at, frames);
  }

  // Clocked: renders up to target, each pending change taking effect at its own sample.
  void render_to(uint64_t target) {
    size_t done = 0;
    for (; done < pending.size() && pending[done].first <= target; ++done) {
      render_span(pending[done].first);
      apply(pending[done].second);
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
    render_span(target);
  }

  // Free-running: everything waiting applies at the same sample, so only the last speaker
  // frequency counts, and a start or stop outdoes the music changes before it. The queue stays
  // short even when no audio device takes from it.
  void enqueue(Change change_) {
    const auto is_music = [](const Change& c) { return !std::holds_alternative<SpeakerChange>(c); };
    if (!is_music(change_)) {
      std::erase_if(queue, [&](const Change& c) { return !is_music(c); });
    } else if (!std::holds_alternative<MusicFade>(change_)) {
      std::erase_if(queue, is_music);
    } else if (std::any_of(queue.begin(), queue.end(),
                           [](const Change& c) { return std::holds_alternative<MusicFade>(c); })) {
      return;
    }
    queue.push_back(std::move(change_));
  }

  // Clocked: the change waits, in time order, until rendering reaches it (a change may be
  // dated ahead of the clock). Free-running: it waits for the next buffer.
  void change(Change change_, uint64_t t_us) {
    {
      std::lock_guard guard(queue_lock);
      if (free_running) {
        enqueue(std::move(change_));
        return;
      }
    }
    std::lock_guard guard(engine_lock);
    const uint64_t at = sample_at(t_us);
    auto after = std::upper_bound(pending.begin(), pending.end(), at,
                                  [](uint64_t a, const auto& p) { return a < p.first; });
    pending.insert(after, {at, std::move(change_)});
    // Nobody may be rendering (no capture): keep the backlog short by catching up on it.
    if (pending.size() > kMaxPending) render_to(pending[pending.size() / 2].first);
  }
};

Mixer::Mixer() : impl_(std::make_unique<Impl>()) {}
Mixer::~Mixer() = default;

void Mixer::set_speaker(unsigned hz, uint64_t t_us) { impl_->change(SpeakerChange{hz}, t_us); }

void Mixer::music_start(const uint8_t* module, size_t size, uint64_t t_us) {
  impl_->change(MusicStart{std::vector<uint8_t>(module, module + size)}, t_us);
}

void Mixer::music_fade(uint64_t t_us) { impl_->change(MusicFade{}, t_us); }
void Mixer::music_stop(uint64_t t_us) { impl_->change(MusicStop{}, t_us); }

void Mixer::set_capture(std::vector<int16_t>* capture) {
  std::lock_guard guard(impl_->engine_lock);
  impl_->capture = capture;
}

void Mixer::render_until(uint64_t t_us) {
  {
    std::lock_guard guard(impl_->queue_lock);
    if (impl_->free_running) return;
  }
  std::lock_guard guard(impl_->engine_lock);
  impl_->render_to(sample_at(t_us));
}

void Mixer::start_opl_log(OplLog* log) {
  std::lock_guard guard(impl_->engine_lock);
  impl_->music.start_log(log);
}

void Mixer::stop_opl_log() {
  std::lock_guard guard(impl_->engine_lock);
  impl_->music.stop_log();
}

void Mixer::render(int16_t* out, size_t frames) {
  std::lock_guard guard(impl_->engine_lock);
  impl_->apply_queued();
  impl_->render_samples(out, frames);
  constexpr size_t kLiveLimit = 60 * kRateHz;  // nobody taking: no more is kept
  if (impl_->live_capture && impl_->live.size() + frames <= kLiveLimit)
    impl_->live.insert(impl_->live.end(), out, out + frames);
}

void Mixer::set_live_capture(bool on) {
  std::lock_guard guard(impl_->engine_lock);
  impl_->live_capture = on;
  impl_->live.clear();
}

void Mixer::take_live_samples(std::vector<int16_t>& out) {
  std::lock_guard guard(impl_->engine_lock);
  out.insert(out.end(), impl_->live.begin(), impl_->live.end());
  impl_->live.clear();
}

void Mixer::skip(size_t frames) {
  std::lock_guard guard(impl_->engine_lock);
  impl_->apply_queued();
  impl_->render_samples(nullptr, frames);
}

void Mixer::set_free_running(bool on) {
  std::scoped_lock guard(impl_->engine_lock, impl_->queue_lock);
  if (impl_->free_running == on) return;
  // What was waiting for its time applies now, in order.
  for (auto& change : impl_->pending) impl_->apply(change.second);
  impl_->pending.clear();
  impl_->free_running = on;
}

}  // namespace pc
