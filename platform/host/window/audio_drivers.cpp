// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/audio_drivers.cpp: the places where each back-end's server or devices
// would be found.
#include "platform/host/window/audio_drivers.h"

#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace pc::window {
namespace {

namespace fs = std::filesystem;

class Probe {
 public:
  explicit Probe(const SoundPlaces& places) : places_(places) {}

  std::string value(const char* name) const { return places_.env(name); }
  bool env(const char* name) const { return !value(name).empty(); }

  // A path under the root, absolute as written.
  fs::path at(const fs::path& path) const { return places_.root / path.relative_path(); }

  bool exists(const fs::path& path) const {
    std::error_code error;
    return fs::exists(at(path), error);
  }

  bool socket(const fs::path& path) const {
    std::error_code error;
    return fs::is_socket(at(path), error);
  }

  // A socket in the user's runtime folder: $XDG_RUNTIME_DIR, or /run/user/UID without it.
  bool runtime_socket(const std::string& name) const {
    const std::string dir = value("XDG_RUNTIME_DIR");
    return socket(fs::path(dir.empty() ? "/run/user/" + std::to_string(places_.uid) : dir) / name);
  }

  // A playback device of a sound card: /dev/snd/pcmC0D0p and the like.
  bool alsa_playback_device() const {
    std::error_code error;
    for (fs::directory_iterator it(at("/dev/snd"), error), end; !error && it != end;
         it.increment(error)) {
      const std::string name = it->path().filename().string();
      if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
  }

 private:
  const SoundPlaces& places_;
};

bool reachable(const std::string& driver, const Probe& probe) {
  if (driver == "pulseaudio") {
    return probe.env("PULSE_SERVER") || probe.runtime_socket("pulse/native") ||
           probe.socket("/run/pulse/native");
  }
  if (driver == "pipewire")
    return probe.env("PIPEWIRE_REMOTE") || probe.runtime_socket("pipewire-0");
  if (driver == "alsa") {  // a card, or settings that may send the sound elsewhere
    const std::string home = probe.value("HOME");
    return probe.alsa_playback_device() || probe.exists("/etc/asound.conf") ||
           (!home.empty() && probe.exists(fs::path(home) / ".asoundrc"));
  }
  if (driver == "sndio") return probe.env("AUDIODEVICE") || probe.socket("/tmp/sndio/sock0");
  if (driver == "dsp") return probe.exists("/dev/dsp");
  return false;  // the disk writer, the dummy and back-ends not known here: only when asked for
}

}  // namespace

SoundPlaces this_machines_sound_places() {
  SoundPlaces places;
  places.env = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value != nullptr ? value : "");
  };
  places.uid = ::getuid();
  return places;
}

std::string reachable_audio_drivers(const std::vector<std::string>& sdl_drivers,
                                    const SoundPlaces& places) {
  const Probe probe(places);
  std::string list;
  for (const std::string& driver : sdl_drivers) {
    if (!reachable(driver, probe)) continue;
    if (!list.empty()) list += ',';
    list += driver;
  }
  return list;
}

}  // namespace pc::window
