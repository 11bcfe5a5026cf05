// SPDX-License-Identifier: GPL-2.0-or-later
// bench/kit/kit_bench.cpp: wall cost of the kit's heaviest routines (a step-1 fade, a rise) on the
// headless host.
#include <benchmark/benchmark.h>

#include "kit/palette.h"
#include "kit/screen.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"

namespace {

benchmark::State* running = nullptr;
ScreenImage<25> picture;

// Runs entry on a fresh machine; entry loops over *running.
void run_on_machine(benchmark::State& state, int (*entry)()) {
  pc::HeadlessHost host;
  pc::Machine machine(host);
  running = &state;
  machine.run(entry);
  running = nullptr;
  state.counters["machine_ms"] =
      benchmark::Counter((double)machine.now_us() / 1000.0, benchmark::Counter::kAvgIterations);
}

int fade_entry() {
  capture_palettes();
  bool to_white = true;
  for (auto _ : *running) {
    fade_palette(1, to_white ? white_palette : black_palette);
    to_white = !to_white;
  }
  return 0;
}

int rise_entry() {
  for (int i = 0; i < 25 * 160; i++) picture.cells[i] = (uint8_t)(i * 13);
  for (auto _ : *running) rise_screen(picture);
  return 0;
}

void BM_FadeStepOne(benchmark::State& state) { run_on_machine(state, &fade_entry); }
void BM_RiseScreen(benchmark::State& state) { run_on_machine(state, &rise_entry); }

BENCHMARK(BM_FadeStepOne)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RiseScreen)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
