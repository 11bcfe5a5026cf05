// SPDX-License-Identifier: GPL-2.0-or-later
// mixer_pcm: the machine's mixer built for the browser, run under node: plays an HSC module
// clocked, as hsc-compose --wav does natively, and writes the raw 16-bit samples, so that the
// web build's AdPlug (from Debian's sources) can be checked against Debian's native library.
// Usage: mixer_pcm MODULE SECONDS FADE_AT OUT.raw
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/sound/mixer.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: mixer_pcm MODULE SECONDS FADE_AT OUT.raw\n");
    return 2;
  }
  FILE* in = std::fopen(argv[1], "rb");
  if (in == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  std::vector<uint8_t> module;
  for (int c = std::fgetc(in); c != EOF; c = std::fgetc(in))
    module.push_back(static_cast<uint8_t>(c));
  std::fclose(in);
  const auto us = [](const char* seconds) {
    return static_cast<uint64_t>(std::atof(seconds) * 1e6 + 0.5);
  };

  pc::Mixer mixer;
  std::vector<int16_t> samples;
  mixer.set_capture(&samples);
  mixer.music_start(module.data(), module.size(), 0);
  mixer.music_fade(us(argv[3]));
  mixer.render_until(us(argv[2]));

  FILE* out = std::fopen(argv[4], "wb");
  if (out == nullptr || std::fwrite(samples.data(), 2, samples.size(), out) != samples.size() ||
      std::fclose(out) != 0) {
    std::perror(argv[4]);
    return 1;
  }
  return 0;
}
