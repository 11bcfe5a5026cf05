// platform/mixer.cpp: the machine's mono sound stream (speaker square wave and AdLib music).
#include "platform/mixer.h"

#include <algorithm>

namespace pc {

// Keeps a silent mono stream in step with machine time: render_until appends the zero samples that
// have fallen due to the capture vector, which the caller owns. The lock guards these fields.
struct Mixer::Impl {
  std::mutex lock;
  std::vector<int16_t>* capture = nullptr;
  uint64_t rendered_samples = 0;
  bool free_running = false;
};

Mixer::Mixer() : impl_(std::make_unique<Impl>()) {}
Mixer::~Mixer() = default;

void Mixer::set_speaker(unsigned, uint64_t) {}
void Mixer::music_start(const uint8_t*, size_t, uint64_t) {}
void Mixer::music_fade(uint64_t) {}
void Mixer::music_stop(uint64_t) {}

void Mixer::set_capture(std::vector<int16_t>* capture) {
  std::lock_guard guard(impl_->lock);
  impl_->capture = capture;
}

void Mixer::render_until(uint64_t t_us) {
  std::lock_guard guard(impl_->lock);
  // Counting from time zero keeps rounding errors from adding up.
  const uint64_t target = t_us * static_cast<uint64_t>(kRateHz) / 1000000u;
  if (target <= impl_->rendered_samples) return;
  if (impl_->capture != nullptr)
    impl_->capture->insert(impl_->capture->end(), target - impl_->rendered_samples, 0);
  // The count advances without a capture too, so one attached later receives only the samples
  // after that point.
  impl_->rendered_samples = target;
}

void Mixer::render(int16_t* out, size_t frames) { std::fill(out, out + frames, int16_t{0}); }

void Mixer::set_free_running(bool on) {
  std::lock_guard guard(impl_->lock);
  impl_->free_running = on;
}

}  // namespace pc
