// SPDX-License-Identifier: GPL-2.0-or-later
// bench/terminal/terminal_bench.cpp: what the terminal host costs on the wire and on the CPU.
//
// Bytes per frame (counter "bytes") of a fade step, a bbsintro scroll step and a typed character
// in each colour strategy, with the renderer's time per frame; then, with the built programs on
// a pseudo-terminal, bytes per second sent directly and through tmux, and CPU per wall second
// while each program waits.
#include <benchmark/benchmark.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "assets/bbsintro_assets.h"
#include "platform/host/terminal/renderer.h"
#include "platform/machine/machine.h"
#include "tests/terminal/pty_terminal.h"

namespace {

using pc::VideoState;
using namespace pc::terminal;

VideoState default_state(int rows) {
  VideoState v;
  v.mode = rows == 60 ? 0x26 : 3;
  v.rows = rows;
  v.dac = pc::default_dac();
  for (size_t i = 0; i < v.cells.size(); i += 2) {
    v.cells[i] = ' ';
    v.cells[i + 1] = 0x07;
  }
  v.cursor_visible = false;
  return v;
}

Renderer renderer(ColourMode mode, bool scroll, int rows) {
  Renderer r(RenderOptions{mode, OutputCharset::Utf8, true, scroll});
  r.resize(80, rows);
  return r;
}

const ColourMode kModes[] = {ColourMode::Palette, ColourMode::Direct, ColourMode::Indexed256};
const char* kModeNames[] = {"palette", "24-bit", "256"};

// One step of a step-1 fade over a screenful of bbsintro's picture (rows 40-64, dense art).
void BM_FadeFrame(benchmark::State& state) {
  const ColourMode mode = kModes[state.range(0)];
  VideoState v = default_state(25);
  std::memcpy(v.cells.data(), &intro_picture.cells[40 * 160], 25 * 160);
  const VideoState base = v;
  Renderer r = renderer(mode, true, 25);
  std::string out;
  r.render(v, out);
  int level = 63;
  size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    level = level == 0 ? 63 : level - 1;
    for (int n = 0; n < 64; ++n) {
      for (int k = 0; k < 3; ++k) v.dac[n][k] = static_cast<uint8_t>(base.dac[n][k] * level / 63);
    }
    out.clear();
    r.render(v, out);
    bytes += out.size();
    ++frames;
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.SetLabel(kModeNames[state.range(0)]);
}
BENCHMARK(BM_FadeFrame)->DenseRange(0, 2);

// bbsintro's window one row further through the picture, the marquee one column on.
void BM_ScrollFrame(benchmark::State& state) {
  const ColourMode mode = kModes[state.range(0)];
  const bool scroll = state.range(1) != 0;
  VideoState v = default_state(60);
  Renderer r = renderer(mode, scroll, 60);
  int top = 0, dir = 1, frame = 0;
  auto step = [&]() {
    std::memcpy(&v.cells[5 * 160], &intro_picture.cells[static_cast<size_t>(top) * 160], 50 * 160);
    for (int c = 1; c < 79; ++c) {
      v.cells[c * 2] = scroller_text[(frame + c) % 340];
      v.cells[c * 2 + 1] =
          static_cast<uint8_t>(c < 16 || c >= 64 ? 8 : (c < 32 || c >= 48 ? 7 : 15));
    }
    if (top + dir < 0 || top + dir > 78) dir = -dir;
    top += dir;
    ++frame;
  };
  std::string out;
  step();
  r.render(v, out);
  size_t bytes = 0, frames = 0;
  for (auto _ : state) {
    step();
    out.clear();
    r.render(v, out);
    bytes += out.size();
    ++frames;
  }
  // A full repaint of the window in the same strategy, averaged over the picture's positions.
  VideoState blank_window = default_state(60);
  Renderer empty = renderer(mode, false, 60);
  std::string none;
  empty.render(blank_window, none);
  double repaint = 0;
  for (int t = 0; t <= 78; ++t) {
    VideoState w = blank_window;
    std::memcpy(&w.cells[5 * 160], &intro_picture.cells[static_cast<size_t>(t) * 160], 50 * 160);
    Renderer fresh = renderer(mode, false, 60);
    std::string full;
    fresh.render(w, full);
    repaint += static_cast<double>(full.size() - none.size()) / 79.0;
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.counters["window_repaint"] = repaint;
  state.SetLabel(std::string(kModeNames[state.range(0)]) + (scroll ? " scroll" : " repaint"));
}
BENCHMARK(BM_ScrollFrame)->ArgsProduct({{0, 1, 2}, {1, 0}});

// One character typed into a field: the cell and the cursor after it.
void BM_TypedCharacter(benchmark::State& state) {
  const ColourMode mode = kModes[state.range(0)];
  VideoState v = default_state(25);
  v.cursor_visible = true;
  v.cursor_row = 12;
  v.cursor_col = 20;
  Renderer r = renderer(mode, true, 25);
  std::string out;
  r.render(v, out);
  size_t bytes = 0, frames = 0;
  int pass = 0;
  for (auto _ : state) {
    const size_t at = (11 * 80 + static_cast<size_t>(v.cursor_col - 1)) * 2;
    v.cells[at] = static_cast<uint8_t>('a' + pass % 26);
    v.cells[at + 1] = 0x1F;
    if (v.cursor_col >= 60) {
      v.cursor_col = 20;
      ++pass;
    } else {
      ++v.cursor_col;
    }
    out.clear();
    r.render(v, out);
    bytes += out.size();
    ++frames;
  }
  state.counters["bytes"] = static_cast<double>(bytes) / static_cast<double>(frames);
  state.SetLabel(kModeNames[state.range(0)]);
}
BENCHMARK(BM_TypedCharacter)->DenseRange(0, 2);

// ---- the built programs on a pseudo-terminal

// CPU time of a process so far, in nanoseconds from the scheduler (finer than clock ticks).
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  in >> ns;
  return ns / 1e9;
}

struct Waiting {
  const char* program;
  int rows;
  const char* where;
  double settle_s;  // time to reach the wait
};

void program_figures() {
  const std::string bin = KELVRA_BIN_DIR;
  const std::string dir =
      std::filesystem::temp_directory_path() / ("kelvra-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const kelvra_test::TerminalKind xterm{true, true, false, true};
  const std::vector<std::string> env = {"TERM=xterm-256color", "LC_ALL=C.UTF-8"};
  std::printf("\nPrograms on a pseudo-terminal answering like xterm (palette strategy):\n");
  std::printf("%-12s %-34s %14s %14s\n", "program", "waiting in", "CPU/wall", "bytes/s");
  const Waiting waits[] = {
      {"appterm", 25, "the main menu (a key wait)", 12.0},
      {"groupintro", 25, "the tagline (50 ms waits)", 14.0},
      {"bbsintro", 60, "the frame loop (retrace waits)", 3.0},
  };
  for (const Waiting& w : waits) {
    const std::string path = bin + "/" + w.program;
    if (!std::filesystem::exists(path)) {
      std::printf("%-12s (not built)\n", w.program);
      continue;
    }
    kelvra_test::PtyTerminal t(80, w.rows, xterm, {path}, dir, env);
    t.run_until([](const kelvra_test::PtyTerminal&) { return false; },
                std::chrono::milliseconds(static_cast<int>(w.settle_s * 1000)));
    const double cpu0 = cpu_seconds(t.pid());
    const size_t bytes0 = t.output().size();
    const auto wall0 = std::chrono::steady_clock::now();
    t.run_until([](const kelvra_test::PtyTerminal&) { return false; }, std::chrono::seconds(5));
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double cpu = cpu_seconds(t.pid()) - cpu0;
    std::printf("%-12s %-34s %13.3f%% %14.0f\n", w.program, w.where, 100.0 * cpu / wall,
                static_cast<double>(t.output().size() - bytes0) / wall);
  }

  // bbsintro on a terminal without a palette round trip but with 24-bit colour.
  const std::string bbs24 = bin + "/bbsintro";
  if (std::filesystem::exists(bbs24)) {
    kelvra_test::PtyTerminal t(80, 60, kelvra_test::TerminalKind{false, true, false, true}, {bbs24},
                               dir,
                               {"TERM=xterm-256color", "COLORTERM=truecolor", "LC_ALL=C.UTF-8"});
    t.run_until([](const kelvra_test::PtyTerminal&) { return false; }, std::chrono::seconds(3));
    const double cpu0 = cpu_seconds(t.pid());
    const size_t bytes0 = t.output().size();
    t.run_until([](const kelvra_test::PtyTerminal&) { return false; }, std::chrono::seconds(5));
    std::printf("%-12s %-34s %13.3f%% %14.0f\n", "bbsintro", "the frame loop, 24-bit strategy",
                100.0 * (cpu_seconds(t.pid()) - cpu0) / 5.0,
                static_cast<double>(t.output().size() - bytes0) / 5.0);
  }

  // bbsintro straight to the terminal and through tmux: what reaches the outer terminal.
  const std::string bbs = bin + "/bbsintro";
  const std::string socket = "kelvra-bench-" + std::to_string(getpid());
  const auto tmux = [&](const std::string& command) {
    const std::string line = "LC_ALL=C.UTF-8 tmux -u -L " + socket + " " + command + " 2>/dev/null";
    return std::system(line.c_str()) == 0;
  };
  if (std::filesystem::exists(bbs) && std::system("command -v tmux >/dev/null 2>&1") == 0 &&
      tmux("-f /dev/null new-session -d -x 80 -y 60 -s b env -u DISPLAY -u WAYLAND_DISPLAY " +
           bbs) &&
      tmux("set-option -g status off")) {
    kelvra_test::PtyTerminal client(80, 60, xterm,
                                    {"/usr/bin/tmux", "-u", "-L", socket, "attach", "-t", "b"}, dir,
                                    {"TERM=xterm-256color", "LC_ALL=C.UTF-8"});
    client.run_until([](const kelvra_test::PtyTerminal&) { return false; },
                     std::chrono::seconds(2));
    const size_t b0 = client.output().size();
    client.run_until([](const kelvra_test::PtyTerminal&) { return false; },
                     std::chrono::seconds(3));
    std::printf("%-12s %-34s %14s %14.0f\n", "bbsintro", "through tmux, outer terminal", "",
                static_cast<double>(client.output().size() - b0) / 3.0);
  }
  tmux("kill-server");
  std::filesystem::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  program_figures();
  return 0;
}
