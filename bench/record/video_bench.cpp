// SPDX-License-Identifier: GPL-2.0-or-later
// bench/record/video_bench.cpp: what a video recording of bbsintro costs (wall and CPU time) and
// the file it makes, per container and scale, beside the same run without it.
//
//   video_bench [SECONDS]   (default 60; the span starts at 1 s, in the frame loop)
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bbsintro/bbsintro.h"
#include "platform/capture/video_recorder.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "platform/sound/mixer.h"

namespace {

// User plus system time of the whole process, summed over all its threads, so a difference between
// two readings can exceed the wall time between them.
double cpu_seconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// What one run cost; bytes stays 0 when nothing was recorded.
struct Figures {
  double wall_s = 0;
  double cpu_s = 0;
  uintmax_t bytes = 0;
};

// One run of bbsintro up to to_ms, recorded from from_ms to path when path is given.
Figures run(const std::string& path, record::Container container, int scale, uint64_t from_ms,
            uint64_t to_ms) {
  // Both clocks start before the host and recorder are set up, so opening the file counts towards
  // the cost.
  const auto wall0 = std::chrono::steady_clock::now();
  const double cpu0 = cpu_seconds();
  pc::HeadlessHost host;
  host.set_message_sink([](const std::string&) {});
  std::vector<pc::ScriptKey> keys;
  uint64_t t = 0;
  pc::parse_key_script("@600000 ", keys, t, nullptr);
  host.add_keys(keys);
  host.set_time_limit_us(to_ms * 1000);
  std::vector<int16_t> samples;
  // Sound is captured in the bare run too, so its cost falls on both sides of the comparison.
  host.capture_audio(&samples);
  record::VideoSettings settings;
  settings.from_us = from_ms * 1000;
  settings.to_us = to_ms * 1000;
  settings.size.scale = scale;
  record::VideoRecorder recorder(path, container, settings);
  // Index of the first sample to record: samples fills from the start of the run, so a from_ms of
  // 1000 skips the first kRateHz samples.
  size_t fed = static_cast<size_t>(from_ms * pc::Mixer::kRateHz / 1000);
  // Hands over only what was appended since the last call. The max holds fed at the span's start
  // while samples is still shorter; plain assignment would pull it back and let earlier sound
  // through.
  const auto feed = [&] {
    if (samples.size() > fed) recorder.add_audio(&samples[fed], samples.size() - fed);
    fed = std::max(fed, samples.size());
  };
  std::string error;
  if (!path.empty()) {
    if (!recorder.open(&error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
    host.set_frame_sink([&](const pc::Machine& m, uint64_t t_us) {
      feed();
      recorder.refresh(m, t_us);
    });
  }
  pc::Machine machine(host);
  recorder.start(machine);
  machine.mixer().set_capture(&samples);
  machine.run(&bbsintro::program_main);
  if (!path.empty()) {
    // Samples appended after the last refresh have no later frame to carry them, so they go in
    // before the file is finished.
    feed();
    if (!recorder.finish(host.end_time_us(), &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      std::exit(1);
    }
  }
  Figures f;
  // Read after finish(), so completing the file is part of the cost.
  f.wall_s = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
  f.cpu_s = cpu_seconds() - cpu0;
  if (!path.empty()) f.bytes = std::filesystem::file_size(path);
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  const uint64_t seconds = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 60;
  const uint64_t from_ms = 1000;
  const uint64_t to_ms = from_ms + seconds * 1000;
  const std::string dir =
      std::filesystem::temp_directory_path() / ("video_bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // An empty path leaves the recorder unopened and without a frame sink, which gives the baseline.
  const Figures bare = run("", record::Container::Matroska, 1, from_ms, to_ms);
  std::printf("bbsintro, %llu virtual s from 1 s: the run alone %.2f s wall, %.2f s CPU\n",
              static_cast<unsigned long long>(seconds), bare.wall_s, bare.cpu_s);
  std::printf("%-6s %-5s %10s %10s %12s %14s\n", "file", "scale", "wall s", "CPU s", "size MB",
              "x real time");
  struct Case {
    const char* suffix;
    record::Container container;
  };
  const Case cases[] = {{"mkv", record::Container::Matroska},
                        {"mp4", record::Container::Mp4},
                        {"webm", record::Container::WebM}};
  for (const Case& c : cases) {
    for (const int scale : {1, 2}) {
      const std::string path = dir + "/v." + c.suffix;
      const Figures f = run(path, c.container, scale, from_ms, to_ms);
      // The last column is recorded virtual seconds over the run's whole wall time: 60 s recorded
      // in 12 s prints 5.0.
      std::printf("%-6s %-5d %10.2f %10.2f %12.2f %14.1f\n", c.suffix, scale, f.wall_s, f.cpu_s,
                  static_cast<double>(f.bytes) / 1e6, static_cast<double>(seconds) / f.wall_s);
      // Both scales use the same path, so each file goes before the next run.
      std::filesystem::remove(path);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
