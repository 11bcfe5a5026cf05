// SPDX-License-Identifier: GPL-2.0-or-later
// The window host side by side with DOSBox running DOS programs of the same shape, on one
// Xvfb, in interleaved runs: CPU a wall second of the process and of the X server, peak RSS,
// launch to first picture; medians printed with their range, then the ratios we hold to.
// The emulator's programs are bench/window/dos/*.asm, assembled here with nasm; dosbox and
// nasm are installed from Debian when missing.
//
//   window_side_by_side_bench [REPEATS]     (default 3)
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bench/window/process_sampling.h"
#include "tests/window/x_session.h"

namespace kelvra_window_test {
namespace {

using kelvra_window_bench::cpu_seconds;
using kelvra_window_bench::lit;
using kelvra_window_bench::peak_rss_mib;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

struct Figures {
  double process = 0, x_server = 0, rss_mib = 0, first_picture_ms = 0;
};

// What one run does: the command, the window's size (0: as it opens), when to start measuring
// after the first picture, for how long, and what to do first (keys).
struct Case {
  std::string name;
  WindowCommand command;
  int width = 0, height = 0;
  double settle_s = 1.0, measure_s = 4.0;
  std::function<void(const WindowProgram&)> before;
};

bool run(XServer& server, const Case& c, Figures& out) {
  const auto t0 = Clock::now();
  WindowProgram p(server, c.command);
  if (p.wait_window() == 0 || !p.wait_for(lit, std::chrono::milliseconds(20000))) {
    std::fprintf(stderr, "%s: no picture (%s)\n", c.name.c_str(),
                 read_file(p.dir() / "stderr.txt").c_str());
    return false;
  }
  out.first_picture_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  if (c.width > 0) p.resize(c.width, c.height);
  if (c.before) c.before(p);
  std::this_thread::sleep_for(Seconds(c.settle_s));
  const double process0 = cpu_seconds(p.pid()), x0 = cpu_seconds(server.pid());
  const auto w0 = Clock::now();
  std::this_thread::sleep_for(Seconds(c.measure_s));
  const double wall = Seconds(Clock::now() - w0).count();
  out.process = (cpu_seconds(p.pid()) - process0) / wall;
  out.x_server = (cpu_seconds(server.pid()) - x0) / wall;
  out.rss_mib = peak_rss_mib(p.pid());
  return true;
}

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 == 1 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Series {
  std::vector<double> process, x_server, rss, first;
  void add(const Figures& f) {
    process.push_back(f.process);
    x_server.push_back(f.x_server);
    rss.push_back(f.rss_mib);
    first.push_back(f.first_picture_ms);
  }
};

std::string range(const std::vector<double>& v, const char* format) {
  char buf[96];
  const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
  std::snprintf(buf, sizeof buf, format, median(v));
  std::string out = buf;
  std::snprintf(buf, sizeof buf, format, *lo);
  out += std::string(" (") + buf;
  std::snprintf(buf, sizeof buf, format, *hi);
  return out + "-" + buf + ")";
}

bool have(const char* tool) {
  return run_shell(std::string("command -v ") + tool + " >/dev/null 2>&1") == 0;
}

// The emulator and the assembler from Debian, and the two programs assembled into dir with
// configurations that run them: no sound devices, no scaler, frames never skipped; the plain
// window surface at the picture's 640x400, or GL with the picture scaled to the window size
// asked for (a 960x600 window for 960x720: the emulator keeps the picture's 16:10).
bool prepare_emulator(const std::filesystem::path& dir) {
  if (!have("dosbox") || !have("nasm")) {
    std::fprintf(stderr, "installing dosbox and nasm\n");
    const std::string sudo = ::geteuid() == 0 ? "" : "sudo ";
    run_shell(sudo + "apt-get install -y -qq --no-install-recommends dosbox nasm >&2");
  }
  if (!have("dosbox") || !have("nasm")) return false;
  for (const char* name : {"scroll", "fade"}) {
    std::string upper = name;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    const std::string src = std::string(KELVRA_SOURCE_DIR) + "/bench/window/dos/" + name + ".asm";
    if (run_shell("nasm -f bin -o " + shell_quote((dir / (upper + ".COM")).string()) + " " +
                  shell_quote(src)) != 0) {
      return false;
    }
    for (const char* output : {"surface", "opengl"}) {
      std::ofstream conf(dir / (std::string(name) + "-" + output + ".conf"));
      conf << "[sdl]\nfullscreen=false\noutput=" << output << "\nwindowresolution=960x720\n"
           << "[render]\nframeskip=0\naspect=false\nscaler=none\n"
              "[mixer]\nnosound=true\n[sblaster]\nsbtype=none\noplmode=none\n[gus]\ngus=false\n"
              "[speaker]\npcspeaker=false\ntandy=off\ndisney=false\n[midi]\nmpu401=none\n"
              "[autoexec]\nmount c "
           << dir.string() << "\nc:\n"
           << upper << ".COM\n";
    }
  }
  return true;
}

// output: "surface" or "opengl".
WindowCommand emulator(const std::filesystem::path& dir, const char* program, const char* output) {
  const std::string conf = (dir / (std::string(program) + "-" + output + ".conf")).string();
  return WindowCommand{"exec dosbox -conf " + shell_quote(conf) + " >/dev/null 2>&1",
                       {"HOME=" + dir.string()},
                       "dosbox"};
}

// env: more NAME=VALUE settings.
WindowCommand ours(const std::string& program, bool sound, std::vector<std::string> env = {}) {
  WindowCommand c{"exec " + shell_quote(bin_dir() + "/" + program) + " >/dev/null", std::move(env),
                  ""};
  // No sound device at all: an audio driver that does not exist leaves the programs silent.
  if (!sound) c.env.push_back("SDL_AUDIODRIVER=none");
  return c;
}

}  // namespace
}  // namespace kelvra_window_test

int main(int argc, char** argv) {
  using namespace kelvra_window_test;
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  char pattern[] = "/tmp/kelvra-side-by-side-XXXXXX";
  const std::filesystem::path dir = ::mkdtemp(pattern);
  // The emulator's programs and settings go with the bench, however it ends.
  struct RemoveAtEnd {
    std::filesystem::path dir;
    ~RemoveAtEnd() {
      std::error_code ignored;
      std::filesystem::remove_all(dir, ignored);
    }
  } remove_at_end{dir};
  if (!prepare_emulator(dir)) {
    std::fprintf(stderr, "no dosbox or nasm: nothing measured\n");
    return 1;
  }
  auto server = XServer::start();
  if (!server) {
    std::fprintf(stderr, "no Xvfb (or no xdotool): nothing measured\n");
    return 1;
  }
  // The cases by the names the ratios use.
  enum : size_t {
    kDosScroll,
    kDosScrollGl,
    kBbsSmall,
    kBbs,
    kBbsGlSize,
    kBbsNoXCopy,
    kDosFade,
    kFades,
    kFadesSmall,
    kAppterm
  };
  const std::vector<Case> cases = {
      {"DOSBox 0.74, scroll loop, surface, 640x400",
       emulator(dir, "scroll", "surface"),
       0,
       0,
       1.0,
       4.0,
       {}},
      {"DOSBox 0.74, scroll loop, opengl at windowresolution=960x720 (a 960x600 window)",
       emulator(dir, "scroll", "opengl"),
       0,
       0,
       1.0,
       4.0,
       {}},
      {"bbsintro's loop, 640x480, no sound", ours("bbsintro", false), 640, 480, 1.0, 4.0, {}},
      {"bbsintro's loop, 960x720, sound", ours("bbsintro", true), 0, 0, 1.0, 4.0, {}},
      {"bbsintro's loop, 960x600 (DOSBox's GL window), sound",
       ours("bbsintro", true),
       960,
       600,
       1.0,
       4.0,
       {}},
      {"bbsintro's loop, 960x720, sound, scrolls sent by the client (KELVRA_WINDOW_X_COPY=0)",
       ours("bbsintro", true, {"KELVRA_WINDOW_X_COPY=0"}),
       0,
       0,
       1.0,
       4.0,
       {}},
      {"DOSBox 0.74, palette-fade loop, surface, 640x400",
       emulator(dir, "fade", "surface"),
       0,
       0,
       1.0,
       4.0,
       {}},
      // The slides and their fades, the white flash included, up to the tagline.
      {"groupintro in its fades, 960x720", ours("groupintro", true), 0, 0, 0.3, 3.5, {}},
      // The picture's own width, 4:3: the size nearest to the emulator's unscaled 640x400.
      {"groupintro in its fades, 720x540", ours("groupintro", true), 720, 540, 0.3, 3.5, {}},
      {"appterm waiting in a field, 960x720", ours("appterm", true), 0, 0, 12.0, 4.0,
       [](const WindowProgram& p) {
         std::this_thread::sleep_for(std::chrono::seconds(4));  // to the main menu
         p.xdotool("key Down Down Return");  // the staged call, then the handle field
       }},
  };
  std::map<std::string, Series> series;
  for (int r = 0; r < repeats; ++r) {
    for (const Case& c : cases) {
      Figures f;
      // Once more after a start that showed no picture: the emulator's GL output makes its window
      // anew after it first appears, and the window found may be the one that went.
      if (!run(*server, c, f) && !run(*server, c, f)) return 1;
      series[c.name].add(f);
      std::fprintf(stderr, "run %d, %s: %.3f CPU/s, X %.3f, %.1f MiB, %.0f ms\n", r + 1,
                   c.name.c_str(), f.process, f.x_server, f.rss_mib, f.first_picture_ms);
    }
  }
  std::printf("medians of %d interleaved runs (range), Xvfb 1280x1024x24, no GPU\n\n", repeats);
  std::printf(
      "| run | CPU per wall s (process) | X server | peak RSS | launch to first picture |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    const Series& s = series[c.name];
    std::printf("| %s | %s | %s | %s MiB | %s ms |\n", c.name.c_str(),
                range(s.process, "%.3f").c_str(), range(s.x_server, "%.3f").c_str(),
                range(s.rss, "%.1f").c_str(), range(s.first, "%.0f").c_str());
  }
  auto m = [&](size_t i, auto member) { return median(series[cases[i].name].*member); };
  double our_rss = 0;
  std::vector<double> our_first;
  for (size_t i : {kBbsSmall, kBbs, kBbsGlSize, kBbsNoXCopy, kFades, kFadesSmall, kAppterm}) {
    const Series& s = series[cases[i].name];
    our_rss = std::max(our_rss, *std::max_element(s.rss.begin(), s.rss.end()));
    our_first.insert(our_first.end(), s.first.begin(), s.first.end());
  }
  std::printf("\n| figure | measured | target |\n|---|---|---|\n");
  struct Ratio {
    const char* what;
    size_t ours, theirs;
    std::vector<double> Series::*figure;
    const char* target;
  };
  const Ratio ratios[] = {
      {"bbsintro 640x480 no sound / DOSBox's scroll loop (surface), process CPU", kBbsSmall,
       kDosScroll, &Series::process, "<= 0.33"},
      {"bbsintro 960x720 with sound / DOSBox's scroll loop (surface), process CPU", kBbs,
       kDosScroll, &Series::process, "<= 0.6"},
      {"bbsintro 960x720 / DOSBox's scroll loop by GL in 960x600, X server CPU", kBbs, kDosScrollGl,
       &Series::x_server, "<= 1"},
      {"bbsintro 960x600 / DOSBox's scroll loop by GL in 960x600, X server CPU", kBbsGlSize,
       kDosScrollGl, &Series::x_server, "<= 1"},
      {"bbsintro 960x720 / DOSBox's scroll loop in 640x400 (surface), X server CPU", kBbs,
       kDosScroll, &Series::x_server, ""},
      {"groupintro in its fades 960x720 / DOSBox's fade loop, process CPU", kFades, kDosFade,
       &Series::process, "<= 0.33"},
      {"groupintro in its fades 720x540 / DOSBox's fade loop, process CPU", kFadesSmall, kDosFade,
       &Series::process, ""},
  };
  for (const Ratio& r : ratios) {
    std::printf("| %s | %.2f | %s |\n", r.what, m(r.ours, r.figure) / m(r.theirs, r.figure),
                r.target);
  }
  std::printf("| our peak RSS, largest | %.1f MiB | <= 35 MiB |\n", our_rss);
  std::printf("| our launch to first picture, median | %.0f ms | <= 100 ms |\n", median(our_first));
  std::printf("| appterm waiting in a field, CPU | %.2f %% | <= 0.5 %% |\n",
              m(kAppterm, &Series::process) * 100);
  return 0;
}
