// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/audio_drivers.h: which of SDL's sound back-ends can reach a sound server
// or device here, found before SDL starts any of them.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace pc::window {

// What the look-up reads: the environment and the file system (under root, for the tests).
struct SoundPlaces {
  std::function<std::string(const char* name)> env;  // "" when unset
  std::filesystem::path root = "/";
  unsigned uid = 0;
};
SoundPlaces this_machines_sound_places();

// Of SDL's back-ends (in SDL's order), those with a server socket, a device or a setting of
// theirs here, as an SDL_AUDIODRIVER list ("pulseaudio,alsa"); empty when none has. Left to
// itself SDL starts each back-end in turn until one starts, and each reads its libraries'
// settings on the way; ALSA starts without any sound card, so no device ends there.
std::string reachable_audio_drivers(const std::vector<std::string>& sdl_drivers,
                                    const SoundPlaces& places);

}  // namespace pc::window
