// SPDX-License-Identifier: GPL-2.0-or-later
// bench/platform/platform_bench.cpp: what DAC traffic, retrace waits and console output cost.
#include <benchmark/benchmark.h>

#include <functional>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"

namespace {

class JumpingHost : public pc::Host {
 public:
  void advance_to(pc::Machine& machine, uint64_t deadline_us) override {
    machine.set_clock_us(deadline_us);
  }
  void wait_for_key(pc::Machine& machine) override { machine.end_run(1); }
  void program_ended(pc::Machine&, int) override {}
};

std::function<void()> body;
int run_body() {
  body();
  return 0;
}

void on_machine(std::function<void()> work) {
  JumpingHost host;
  pc::Machine machine(host);
  body = std::move(work);
  machine.run(&run_body);
}

// One frame of a step-1 fade: 256 entries, two readings and one write each (15 accesses).
void BM_FadeFrameDacTraffic(benchmark::State& state) {
  on_machine([&] {
    for (auto _ : state) {
      for (int entry = 0; entry < 256; ++entry) {
        for (int reading = 0; reading < 2; ++reading) {
          outp(0x3C6, 0xFF);
          outp(0x3C7, static_cast<uint8_t>(entry));
          benchmark::DoNotOptimize(inp(0x3C9));
          benchmark::DoNotOptimize(inp(0x3C9));
          benchmark::DoNotOptimize(inp(0x3C9));
        }
        outp(0x3C6, 0xFF);
        outp(0x3C8, static_cast<uint8_t>(entry));
        for (int c = 0; c < 3; ++c) outp(0x3C9, 1);
      }
    }
  });
  state.SetItemsProcessed(state.iterations() * 256 * 15);
}
BENCHMARK(BM_FadeFrameDacTraffic);

// The programs' wait for the end of the next retrace.
void BM_WaitRetrace(benchmark::State& state) {
  on_machine([&] {
    for (auto _ : state) {
      while (!(inp(0x3DA) & 8)) {
      }
      while (inp(0x3DA) & 8) {
      }
    }
  });
}
BENCHMARK(BM_WaitRetrace);

// A full 80 x 25 screen of console characters.
void BM_ConsoleScreenful(benchmark::State& state) {
  on_machine([&] {
    for (auto _ : state) {
      console_goto(1, 1);
      for (int i = 0; i < 80 * 25 - 1; ++i) console_put_char('x');
    }
  });
  state.SetItemsProcessed(state.iterations() * (80 * 25 - 1));
}
BENCHMARK(BM_ConsoleScreenful);

}  // namespace

BENCHMARK_MAIN();
