// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/audio_out.h: the machine's sound through one SDL audio stream.
#pragma once

#include <SDL.h>

#include <thread>

namespace pc {
class Mixer;
}

namespace pc::window {

// About 23 ms a buffer (1,024 frames at 44.1 kHz): half the wake-ups of 512 frames, which cost
// the sound thread a sixth of its time, and under 50 ms with a second buffer queued. Opened off
// the program's thread, since a sound server may take a while to answer; no device means silence
// and nothing else.
class AudioOut {
 public:
  static constexpr int kBufferFrames = 1024;

  AudioOut() = default;
  ~AudioOut() { close(); }
  AudioOut(const AudioOut&) = delete;
  AudioOut& operator=(const AudioOut&) = delete;

  void open(Mixer& mixer);
  // Stops the stream; the mixer is not called after this returns.
  void close();

 private:
  void open_device(Mixer& mixer);

  std::thread opener_;
  SDL_AudioDeviceID device_ = 0;
  bool subsystem_ = false;
};

}  // namespace pc::window
