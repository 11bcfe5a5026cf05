// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/audio_out.cpp: the SDL audio callback pulls samples from the mixer.
#include "platform/host/window/audio_out.h"

#include <string>
#include <vector>

#include "platform/host/window/audio_drivers.h"
#include "platform/sound/mixer.h"

namespace pc::window {
namespace {

// SDL's callback renders the mixer straight into the stream; len is in bytes, so 2,048 ask for
// 1,024 mono samples. A thread of its own opens the device, and close() joins it before reading
// the fields it sets, which have no lock. The mixer must outlive the stream.
void fill(void* userdata, Uint8* stream, int len) {
  static_cast<Mixer*>(userdata)->render(reinterpret_cast<int16_t*>(stream),
                                        static_cast<size_t>(len) / 2);
}

}  // namespace

void AudioOut::open(Mixer& mixer) {
  // A finished thread stays joinable until close(), so a repeated open does nothing, and device_
  // is not read while that thread may be writing it.
  if (opener_.joinable() || device_ != 0) return;
  opener_ = std::thread([this, &mixer] { open_device(mixer); });
}

void AudioOut::open_device(Mixer& mixer) {
  // Only the back-ends that can play here are started (unless SDL_AUDIODRIVER names some).
  const char* asked = SDL_GetHint(SDL_HINT_AUDIODRIVER);
  if (asked == nullptr || *asked == 0) {
    std::vector<std::string> drivers;
    for (int i = 0; i < SDL_GetNumAudioDrivers(); ++i) drivers.emplace_back(SDL_GetAudioDriver(i));
    const std::string reachable = reachable_audio_drivers(drivers, this_machines_sound_places());
    if (reachable.empty()) return;  // no sound server, no card: silence
    SDL_SetHint(SDL_HINT_AUDIODRIVER, reachable.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return;
  subsystem_ = true;
  SDL_AudioSpec want{};
  want.freq = Mixer::kRateHz;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = kBufferFrames;
  want.callback = fill;
  want.userdata = &mixer;
  SDL_AudioSpec have{};
  // With no changes allowed, SDL converts for the hardware, so fill can count on 16-bit mono. The
  // device opens paused.
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ != 0) SDL_PauseAudioDevice(device_, 0);
}

void AudioOut::close() {
  if (opener_.joinable()) opener_.join();
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  device_ = 0;
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  subsystem_ = false;
}

}  // namespace pc::window
