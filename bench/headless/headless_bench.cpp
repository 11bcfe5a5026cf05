// SPDX-License-Identifier: GPL-2.0-or-later
// bench/headless/headless_bench.cpp: virtual seconds the headless host runs per wall second, and
// the renderers' cost per frame.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "bbsintro/bbsintro.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "platform/picture/placement.h"
#include "platform/picture/render.h"
#include "platform/picture/render_output.h"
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

// bbsintro's refreshes over its first seconds, as the machine showed them.
const std::vector<pc::VideoState>& bbsintro_refreshes() {
  static const std::vector<pc::VideoState> frames = [] {
    std::vector<pc::VideoState> out;
    pc::HeadlessHost host;
    host.set_time_limit_us(12'000'000);
    host.set_message_sink([](const std::string&) {});
    host.set_frame_sink([&out](const pc::Machine& m, uint64_t t_us) {
      if (t_us >= 2'000'000) out.push_back(m.video());
    });
    pc::Machine machine(host);
    machine.run(&bbsintro::program_main);
    return out;
  }();
  return frames;
}

// The window's drawing of bbsintro's scroll, one refresh an iteration, at the output size given:
// scrolls left to the window system, as the window does.
void BM_OutputScroll(benchmark::State& state) {
  const std::vector<pc::VideoState>& frames = bbsintro_refreshes();
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  pc::OutputRenderer renderer;
  renderer.set_output(w, h, pc::place_picture(640, 480, w, h), pc::OutputFormat{});
  renderer.set_moves_outside(true);
  std::vector<uint32_t> pixels(static_cast<size_t>(w) * h);
  const pc::OutputBuffer buffer{pixels.data(), w, w, h};
  renderer.draw(frames[0], {}, buffer);
  size_t i = 1, drawn = 0;
  for (auto _ : state) {
    for (const pc::OutputRect& r : renderer.draw(frames[i], {}, buffer))
      drawn += static_cast<size_t>(r.w) * r.h;
    i = i + 1 < frames.size() ? i + 1 : 1;
  }
  state.counters["pixels_sent_per_frame"] =
      static_cast<double>(drawn) / static_cast<double>(state.iterations());
}

}  // namespace

BENCHMARK(BM_WaitLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WaitLoopWithAudio)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeLoop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderFrame)->Arg(3)->Arg(0x26)->ArgName("mode")->Unit(benchmark::kMicrosecond);

BENCHMARK(BM_OutputScroll)
    ->Args({960, 720})
    ->Args({640, 480})
    ->Args({1280, 960})
    ->ArgNames({"w", "h"})
    ->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
