// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/sample_pump.cpp: rendering ahead, posting in blocks, telling silence once.
#include "platform/host/core/sample_pump.h"

#include <algorithm>

namespace pc {

// Renders the sound due since the last call and posts it in blocks, keeping samples_due_ as the
// position on the sound's timeline. At 44,100 Hz the first call at the origin owes the 70 ms lead,
// 3,087 samples, enough to post at once.
void SamplePump::pump(Mixer& mixer, uint64_t monotonic_us) {
  const uint64_t elapsed = monotonic_us - std::min(monotonic_us, origin_us_) + kLead_us;
  const uint64_t due = elapsed * Mixer::kRateHz / 1'000'000;
  if (due <= samples_due_) return;
  if (!quiet_ && !sink_.listening()) {
    // However long since the last call: passing costs only the music's ticks.
    mixer.skip(static_cast<size_t>(due - samples_due_));
    samples_due_ = due;
    unsent_.clear();
    return;
  }
  const auto n = static_cast<size_t>(std::min<uint64_t>(due - samples_due_, Mixer::kRateHz));
  // Advances by the whole gap even when n was capped: after three seconds away, one is rendered
  // and the rest is not made up later.
  samples_due_ = due;
  fresh_.resize(n);
  mixer.render(fresh_.data(), n);
  if (std::all_of(fresh_.begin(), fresh_.end(), [](int16_t v) { return v == 0; })) {
    silent_run_ += n;
  } else {
    silent_run_ = 0;
    if (quiet_) sink_.set_quiet(false);
    quiet_ = false;
  }
  if (quiet_) return;
  unsent_.insert(unsent_.end(), fresh_.begin(), fresh_.end());
  const bool going_quiet = silent_run_ >= kSilenceBeforeQuiet;
  // Going quiet also posts a partial block, so no samples stay behind when the sink is told.
  if (unsent_.size() >= kBlockSamples || going_quiet) {
    sink_.play(unsent_);
    unsent_.clear();
  }
  if (going_quiet) {
    quiet_ = true;
    sink_.set_quiet(true);
  }
}

}  // namespace pc
