// SPDX-License-Identifier: GPL-2.0-or-later
// bench/sound/sound_bench.cpp: wall time the mixer spends on one second of audio.
#include <benchmark/benchmark.h>

#include <vector>

#include "assets/bbsintro_assets.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mixer_hsc_module.h"

namespace {

constexpr uint64_t kSecondUs = 1'000'000;

// Clocked, with a capture: what headless-run --audio pays per second of the intro.
void BM_ClockedIntroSong(benchmark::State& state) {
  pc::Mixer mixer;
  std::vector<int16_t> capture;
  capture.reserve(pc::Mixer::kRateHz);
  mixer.set_capture(&capture);
  mixer.music_start(intro_song, pc::hsc::module_size(intro_song), 0);
  uint64_t t = 0;
  for (auto _ : state) {
    capture.clear();
    t += kSecondUs;
    mixer.render_until(t);
    benchmark::DoNotOptimize(capture.data());
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClockedIntroSong)->Unit(benchmark::kMillisecond);

// Clocked without a capture: the player keeps time, the chip is not run.
void BM_ClockedUnheard(benchmark::State& state) {
  pc::Mixer mixer;
  mixer.music_start(intro_song, pc::hsc::module_size(intro_song), 0);
  uint64_t t = 0;
  for (auto _ : state) {
    t += kSecondUs;
    mixer.render_until(t);
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClockedUnheard)->Unit(benchmark::kMicrosecond);

// Free-running, in the device's buffers of 512 frames, with the speaker sounding as well.
void BM_FreeRunningBuffers(benchmark::State& state) {
  pc::Mixer mixer;
  mixer.set_free_running(true);
  mixer.music_start(intro_song, pc::hsc::module_size(intro_song), 0);
  mixer.set_speaker(800, 0);
  std::vector<int16_t> buffer(512);
  constexpr int kBuffersPerSecond = pc::Mixer::kRateHz / 512;
  for (auto _ : state) {
    for (int i = 0; i < kBuffersPerSecond; ++i) mixer.render(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreeRunningBuffers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
