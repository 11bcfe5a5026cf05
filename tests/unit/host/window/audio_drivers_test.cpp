// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/host/window/audio_drivers_test.cpp: which sound back-ends are started, from the
// sockets, devices, settings and variables of a made-up machine.
#include "platform/host/window/audio_drivers.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>

namespace {

namespace fs = std::filesystem;
using pc::window::reachable_audio_drivers;
using pc::window::SoundPlaces;

// SDL 2.26's own order.
const std::vector<std::string> kSdlDrivers = {"pulseaudio", "alsa", "sndio", "pipewire",
                                              "dsp",        "disk", "dummy"};

// One made-up machine and the answer expected for it. Paths are written as absolute, the way the
// machine would see them, and the fixture places them below a temporary root. The drivers are
// joined by commas in the order of kSdlDrivers, and an empty string means that no back-end is to
// be started.
struct Machine {
  const char* name;
  std::vector<std::string> sockets;  // under the root
  std::vector<std::string> files;    // under the root
  std::map<std::string, std::string> env;
  const char* drivers;
};

const Machine kMachines[] = {
    {"nothing at all: no back-end", {}, {}, {}, ""},
    {"a card's playback device", {}, {"/dev/snd/pcmC0D0p", "/dev/snd/controlC0"}, {}, "alsa"},
    {"a card that only records", {}, {"/dev/snd/pcmC0D0c", "/dev/snd/controlC0"}, {}, ""},
    {"a sound server in the runtime folder, and a card",
     {"/run/user/1000/pulse/native"},
     {"/dev/snd/pcmC1D3p"},
     {},
     "pulseaudio,alsa"},
    {"the runtime folder named by XDG_RUNTIME_DIR",
     {"/tmp/runtime/pulse/native", "/tmp/runtime/pipewire-0"},
     {},
     {{"XDG_RUNTIME_DIR", "/tmp/runtime"}},
     "pulseaudio,pipewire"},
    {"a socket left in another user's folder", {"/run/user/1001/pulse/native"}, {}, {}, ""},
    {"a plain file where the socket would be", {}, {"/run/user/1000/pulse/native"}, {}, ""},
    {"a system-wide sound server", {"/run/pulse/native"}, {}, {}, "pulseaudio"},
    {"a remote sound server", {}, {}, {{"PULSE_SERVER", "tcp:host"}}, "pulseaudio"},
    {"ALSA settings of the user's", {}, {"/home/u/.asoundrc"}, {{"HOME", "/home/u"}}, "alsa"},
    {"ALSA settings of the machine's", {}, {"/etc/asound.conf"}, {}, "alsa"},
    {"sndio and OSS", {"/tmp/sndio/sock0"}, {"/dev/dsp"}, {}, "sndio,dsp"},
};

// The temporary directory stands for the machine's "/", so the real devices and sockets of the
// computer running the test play no part in the file checks. It is made anew for each machine and
// removed with its contents afterwards.
class AudioDrivers : public testing::TestWithParam<Machine> {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/kelvra-audio-drivers-XXXXXX";
    root_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(root_); }

  void make_file(const std::string& path) {
    // relative_path drops the leading slash. Without it, joining root_ with "/dev/dsp" would give
    // "/dev/dsp" itself, because an absolute right-hand path replaces the left one.
    fs::create_directories((root_ / fs::path(path).relative_path()).parent_path());
    std::ofstream(root_ / fs::path(path).relative_path()) << "";
  }
  // Binding makes a real socket entry in the file system, which sets it apart from the plain file
  // that make_file leaves at the same path in one of the cases.
  void make_socket(const std::string& path) {
    const fs::path at = root_ / fs::path(path).relative_path();
    fs::create_directories(at.parent_path());
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a short fixed array. The strict comparison keeps one byte for the terminating
    // zero that strcpy adds.
    ASSERT_LT(at.string().size(), sizeof(address.sun_path));
    std::strcpy(address.sun_path, at.c_str());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
    ::close(fd);  // the socket stays in the file system
  }

  fs::path root_;
};

TEST_P(AudioDrivers, OnlyThoseThatCanPlayHere) {
  const Machine& machine = GetParam();
  for (const std::string& path : machine.sockets) make_socket(path);
  for (const std::string& path : machine.files) make_file(path);
  SoundPlaces places;
  places.root = root_;
  // This matches the /run/user/1000 paths in the table, so the socket under /run/user/1001 belongs
  // to somebody else and must not count.
  places.uid = 1000;
  // A variable the machine does not list reads as an empty string, so the environment of the test
  // run cannot leak into the result.
  places.env = [&](const char* name) {
    const auto it = machine.env.find(name);
    return it == machine.env.end() ? std::string() : it->second;
  };
  EXPECT_EQ(reachable_audio_drivers(kSdlDrivers, places), machine.drivers) << machine.name;
}

INSTANTIATE_TEST_SUITE_P(Machines, AudioDrivers, testing::ValuesIn(kMachines));

}  // namespace
