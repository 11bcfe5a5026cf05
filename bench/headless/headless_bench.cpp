// SPDX-License-Identifier: GPL-2.0-or-later
// bench/headless/headless_bench.cpp: virtual seconds the headless host runs per wall second, and
// the renderer's cost per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "platform/host/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "platform/picture/render.h"
#include "platform/sound/mixer.h"

namespace {

constexpr int kWaitsPerRun = 10'000;  // 10 virtual seconds of 1 ms waits

int delay_loop() {
  for (int i = 0; i < kWaitsPerRun; ++i) delay_ms(1);
  return 0;
}

int tone_delay_loop() {
  speaker_tone(440);
  return delay_loop();
}

// A fade as the kit does it: the whole DAC rewritten each step, one retrace wait a step.
int fade_loop() {
  for (int step = 0; step < 640; ++step) {
    outp(0x3C8, 0);
    const auto level = static_cast<uint8_t>(63 - step % 64);
    for (int n = 0; n < 256 * 3; ++n) outp(0x3C9, level);
    while ((inp(0x3DA) & 8) != 0) {
    }
    while ((inp(0x3DA) & 8) == 0) {
    }
  }
  return 0;
}

// Runs entry on a fresh machine per iteration and reports virtual time per wall second.
void run_program(benchmark::State& state, int (*entry)(), bool audio) {
  uint64_t virtual_us = 0;
  for (auto _ : state) {
    pc::HeadlessHost host;
    std::vector<int16_t> samples;
    pc::Machine machine(host);
    if (audio) {
      host.capture_audio(&samples);
      machine.mixer().set_capture(&samples);
    }
    benchmark::DoNotOptimize(machine.run(entry));
    virtual_us += host.end_time_us();
  }
  state.counters["virtual_s_per_wall_s"] =
      benchmark::Counter(static_cast<double>(virtual_us) / 1e6, benchmark::Counter::kIsRate);
}

void BM_WaitLoop(benchmark::State& state) { run_program(state, &delay_loop, false); }
void BM_WaitLoopWithAudio(benchmark::State& state) { run_program(state, &tone_delay_loop, true); }
void BM_FadeLoop(benchmark::State& state) { run_program(state, &fade_loop, false); }

pc::VideoState busy_screen(uint8_t mode) {
  pc::VideoState v;
  v.mode = mode;
  v.rows = mode == 0x26 ? 60 : 25;
  v.glyph_height = mode == 0x26 ? 8 : 16;
  for (size_t i = 0; i < v.font.size(); ++i) v.font[i] = static_cast<uint8_t>(i * 29 + 7);
  for (size_t i = 0; i < v.cells.size(); i += 2) {
    v.cells[i] = static_cast<uint8_t>(i / 2);
    v.cells[i + 1] = static_cast<uint8_t>(i * 13);
  }
  for (size_t n = 0; n < 64; ++n)
    v.dac[n] = {static_cast<uint8_t>(n), static_cast<uint8_t>(63 - n), 21};
  return v;
}

void BM_RenderFrame(benchmark::State& state) {
  const pc::VideoState v = busy_screen(static_cast<uint8_t>(state.range(0)));
  pc::RgbImage image;
  for (auto _ : state) {
    pc::render_video(v, {}, image);
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["frames_per_s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_WaitLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitLoopWithAudio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame)->Arg(3)->Arg(0x26)->ArgName("mode")->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
