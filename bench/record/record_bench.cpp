// SPDX-License-Identifier: GPL-2.0-or-later
// bench/record/record_bench.cpp: what a GIF recording costs per virtual second, and the file it
// makes, on a fade-heavy and a scroll-heavy span.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "bbsintro/bbsintro.h"
#include "groupintro/groupintro.h"
#include "platform/capture/gif_recorder.h"
#include "platform/host/headless/headless_host.h"
#include "platform/machine/machine.h"

namespace {

struct Span {
  int (*entry)();
  uint64_t from_ms;
  uint64_t to_ms;
  const char* keys;
};

// groupintro's first four slides: fourteen whole-palette fades in under five seconds.
constexpr Span kFades = {&groupintro::program_main, 0, 4'800, "@60000 "};
// bbsintro's frame loop: the picture window scrolled a row at every refresh, the marquee moving.
constexpr Span kScroll = {&bbsintro::program_main, 1'000, 11'000, "@60000 "};

std::vector<pc::ScriptKey> keys_of(const char* text) {
  std::vector<pc::ScriptKey> keys;
  uint64_t t = 0;
  pc::parse_key_script(text, keys, t, nullptr);
  return keys;
}

// One run up to the span's end; with record set, recorded and encoded. Returns the GIF's size.
size_t run_span(const Span& span, bool record, int scale) {
  pc::HeadlessHost host;
  host.set_message_sink([](const std::string&) {});
  host.add_keys(keys_of(span.keys));
  host.set_time_limit_us(span.to_ms * 1000);
  record::RecordSettings settings;
  settings.from_us = span.from_ms * 1000;
  settings.to_us = span.to_ms * 1000;
  settings.scale = scale;
  record::GifRecorder recorder(settings);
  if (record)
    host.set_frame_sink([&](const pc::Machine& m, uint64_t t_us) { recorder.refresh(m, t_us); });
  pc::Machine machine(host);
  recorder.start(machine);
  benchmark::DoNotOptimize(machine.run(span.entry));
  if (!record) return 0;
  std::vector<uint8_t> gif;
  std::string error;
  if (!recorder.finish(host.end_time_us(), gif, &error)) return 0;
  return gif.size();
}

// Wall time of the recording itself (the run with it, less the run without) per virtual second
// recorded, and the file's size per virtual second.
void record_span(benchmark::State& state, const Span& span) {
  const int scale = static_cast<int>(state.range(0));
  using Clock = std::chrono::steady_clock;
  double with_s = 0;
  double without_s = 0;
  size_t bytes = 0;
  int64_t runs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    bytes = run_span(span, true, scale);
    const auto t1 = Clock::now();
    state.PauseTiming();
    const auto t2 = Clock::now();
    run_span(span, false, scale);
    without_s += std::chrono::duration<double>(Clock::now() - t2).count();
    state.ResumeTiming();
    with_s += std::chrono::duration<double>(t1 - t0).count();
    ++runs;
  }
  const double span_s = static_cast<double>(span.to_ms - span.from_ms) / 1000.0;
  if (bytes == 0) state.SkipWithError("the recording failed");
  state.counters["record_ms_per_virtual_s"] =
      (with_s - without_s) * 1000.0 / static_cast<double>(runs) / span_s;
  state.counters["run_ms_per_virtual_s"] = without_s * 1000.0 / static_cast<double>(runs) / span_s;
  state.counters["gif_kB_per_virtual_s"] = static_cast<double>(bytes) / 1000.0 / span_s;
}

void BM_RecordFades(benchmark::State& state) { record_span(state, kFades); }
void BM_RecordScroll(benchmark::State& state) { record_span(state, kScroll); }

}  // namespace

BENCHMARK(BM_RecordFades)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordScroll)->ArgName("scale")->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
