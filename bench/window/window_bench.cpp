// SPDX-License-Identifier: GPL-2.0-or-later
// The window host's cost under Xvfb (SDL's dummy sound): the CPU time the program's process
// spends a wall second while bbsintro runs its loop and while appterm waits in a field, and
// the wall time from starting a program to its window's first picture. Each figure comes from
// real runs; a run that cannot start (no Xvfb, no program) is skipped with a message.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "bench/window/process_sampling.h"
#include "tests/window/x_session.h"

namespace kelvra_window_test {
namespace {

using kelvra_window_bench::cpu_split;
using kelvra_window_bench::CpuSplit;
using kelvra_window_bench::lit;
using Clock = std::chrono::steady_clock;

void measure_cpu(benchmark::State& state, pid_t pid, double seconds) {
  const CpuSplit a = cpu_split(pid);
  const auto t0 = Clock::now();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
  const CpuSplit b = cpu_split(pid);
  state.SetIterationTime(wall);
  const double per_s = 1000.0 / wall;
  state.counters["cpu_ms_per_s"] = (b.total - a.total) * per_s;
  state.counters["program"] = (b.program - a.program) * per_s;
  state.counters["window"] = (b.window - a.window) * per_s;
  state.counters["gl"] = (b.gl - a.gl) * per_s;
  state.counters["sound"] = (b.sound - a.sound) * per_s;
}

// Runs with GL taken wherever it can be had (state.range(0) == 1): under Xvfb, Mesa's software
// rasterizer, against the window's own surface that the host picks there.
class RendererChoice {
 public:
  explicit RendererChoice(const benchmark::State& state) : gl_(state.range(0) == 1) {
    if (gl_) ::setenv("KELVRA_WINDOW_GL", "1", 1);
  }
  ~RendererChoice() {
    if (gl_) ::unsetenv("KELVRA_WINDOW_GL");
  }

 private:
  bool gl_;
};

void BM_BbsintroLoop(benchmark::State& state) {
  auto server = XServer::start();
  if (!server) {
    state.SkipWithError("no Xvfb here");
    return;
  }
  RendererChoice renderer(state);
  for (auto _ : state) {
    WindowProgram p(*server, "bbsintro", "credits.txt");
    if (p.wait_window() == 0 || !p.wait_for(lit)) {
      state.SkipWithError("bbsintro showed no picture");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the loop well under way
    measure_cpu(state, p.pid(), 4.0);
  }
}
BENCHMARK(BM_BbsintroLoop)
    ->ArgName("gl")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_AppTermIdleInAField(benchmark::State& state) {
  auto server = XServer::start();
  if (!server) {
    state.SkipWithError("no Xvfb here");
    return;
  }
  RendererChoice renderer(state);
  for (auto _ : state) {
    WindowProgram p(*server, "appterm", "out.txt");
    if (p.wait_window() == 0) {
      state.SkipWithError("appterm showed no window");
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(5));  // to the main menu
    if (const std::string why = p.xdotool("key Down Down Return"); !why.empty()) {
      state.SkipWithError(why.c_str());
      return;
    }
    std::this_thread::sleep_for(std::chrono::seconds(12));  // the staged call, to the handle field
    measure_cpu(state, p.pid(), 4.0);
  }
}
BENCHMARK(BM_AppTermIdleInAField)
    ->ArgName("gl")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_StartToFirstPicture(benchmark::State& state) {
  auto server = XServer::start();
  if (!server) {
    state.SkipWithError("no Xvfb here");
    return;
  }
  double window_ms = 0, picture_ms = 0;
  int runs = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    WindowProgram p(*server, "bbsintro", "credits.txt");
    if (p.wait_window() == 0) {
      state.SkipWithError("bbsintro showed no window");
      return;
    }
    const auto t1 = Clock::now();
    if (!p.wait_for(lit)) {
      state.SkipWithError("bbsintro showed no picture");
      return;
    }
    const auto t2 = Clock::now();
    window_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
    picture_ms += std::chrono::duration<double, std::milli>(t2 - t0).count();
    ++runs;
    state.SetIterationTime(std::chrono::duration<double>(t2 - t0).count());
  }
  state.counters["window_shown_ms"] = window_ms / runs;
  state.counters["first_picture_ms"] = picture_ms / runs;
}
BENCHMARK(BM_StartToFirstPicture)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kelvra_window_test

BENCHMARK_MAIN();
