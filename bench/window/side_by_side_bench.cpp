// SPDX-License-Identifier: GPL-2.0-or-later
// The window host side by side with DOSBox running DOS programs of the same shape, on one
// Xvfb, in interleaved rounds: CPU a wall second of the process and of the X server (the run
// time of their threads, in nanoseconds), peak RSS, launch to first picture (for the emulator,
// the DOS program's picture, not its logo or console); medians printed with their range, then
// the ratios we hold to, each taken within a round, and whether the whole range meets its aim.
// The emulator's programs are bench/window/dos/*.asm, assembled here with nasm; dosbox and
// nasm are installed from Debian when missing.
//
//   window_side_by_side_bench [ROUNDS [OTHER_BIN]]     (default 5 rounds)
// With OTHER_BIN (the bin folder of another build), bbsintro of that build runs in every round
// too, and the figures of this build's are given as a share of its.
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

using kelvra_window_bench::cpu_ns;
using kelvra_window_bench::lit;
using kelvra_window_bench::peak_rss_mib;
using kelvra_window_bench::shows_text_blue;
using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

struct Figures {
  double process = 0, x_server = 0, rss_mib = 0, first_picture_ms = 0;
};

// What one run does: the command, the window's size (0: as it opens), when to start measuring
// after the first picture, for how long, and what to do first (keys); and what its first picture
// looks like.
struct Case {
  std::string name;
  WindowCommand command;
  int width = 0, height = 0;
  double settle_s = 1.0, measure_s = 6.0;
  std::function<void(const WindowProgram&)> before = nullptr;
  std::function<bool(const pc::RgbImage&)> first_picture = lit;
};

// The emulator's GL output makes its window anew soon after the first appears: the picture is
// looked for on whichever window is there.
bool wait_first_picture(WindowProgram& p, const Case& c) {
  const auto give_up = Clock::now() + std::chrono::seconds(20);
  while (Clock::now() < give_up) {
    if (p.wait_for(c.first_picture, std::chrono::milliseconds(200))) return true;
    if (p.shot().width == 0 && p.wait_new_window(std::chrono::seconds(5)) == 0) return false;
  }
  return false;
}

bool run(XServer& server, const Case& c, Figures& out) {
  const auto t0 = Clock::now();
  WindowProgram p(server, c.command);
  if (p.wait_window() == 0 || !wait_first_picture(p, c)) {
    std::fprintf(stderr, "%s: no picture (%s)\n", c.name.c_str(),
                 read_file(p.dir() / "stderr.txt").c_str());
    return false;
  }
  out.first_picture_ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  if (c.width > 0) p.resize(c.width, c.height);
  if (c.before) c.before(p);
  std::this_thread::sleep_for(Seconds(c.settle_s));
  const double process0 = cpu_ns(p.pid()), x0 = cpu_ns(server.pid());
  const auto w0 = Clock::now();
  std::this_thread::sleep_for(Seconds(c.measure_s));
  const double process1 = cpu_ns(p.pid()), x1 = cpu_ns(server.pid());
  const double wall_ns = std::chrono::duration<double, std::nano>(Clock::now() - w0).count();
  out.process = (process1 - process0) / wall_ns;
  out.x_server = (x1 - x0) / wall_ns;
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

// "median (lowest-highest)".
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

// A figure of each round, and its aim: at most `at_most` over the whole range (none: 0).
struct Aimed {
  std::string what;
  std::vector<double> rounds;
  double at_most = 0;
  const char* format = "%.2f";
  const char* unit = "";
};

void print_aimed(const Aimed& a) {
  std::string aim, met;
  if (a.at_most > 0) {
    char buf[32];
    std::snprintf(buf, sizeof buf, a.format, a.at_most);
    aim = std::string("<= ") + buf + a.unit;
    met = *std::max_element(a.rounds.begin(), a.rounds.end()) <= a.at_most ? "yes" : "no";
  }
  std::printf("| %s | %s%s | %s | %s |\n", a.what.c_str(), range(a.rounds, a.format).c_str(),
              a.unit, aim.c_str(), met.c_str());
}

std::string load_average() {
  std::ifstream file("/proc/loadavg");
  std::string one, five, fifteen;
  file >> one >> five >> fifteen;
  return one + " " + five + " " + fifteen;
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
WindowCommand ours(const std::string& program, bool sound, std::vector<std::string> env = {},
                   const std::string& bin = bin_dir()) {
  WindowCommand c{"exec " + shell_quote(bin + "/" + program) + " >/dev/null", std::move(env), ""};
  // With sound, SDL's dummy device: it needs no card or sound server, and its thread still asks
  // for the samples at a device's pace, so the mixer and the FM synthesis run as they would on a
  // machine with speakers (left to itself, SDL opens nothing where no sound can play). Without,
  // a driver that does not exist leaves the programs silent.
  c.env.push_back(sound ? "SDL_AUDIODRIVER=dummy" : "SDL_AUDIODRIVER=none");
  return c;
}

}  // namespace
}  // namespace kelvra_window_test

int main(int argc, char** argv) {
  using namespace kelvra_window_test;
  const int repeats = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  const std::string other_bin = argc > 2 ? argv[2] : "";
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
    kAppterm,
    kOtherBbs
  };
  std::vector<Case> cases = {
      {.name = "DOSBox 0.74, scroll loop, surface, 640x400",
       .command = emulator(dir, "scroll", "surface"),
       .first_picture = shows_text_blue},
      {.name = "DOSBox 0.74, scroll loop, opengl at windowresolution=960x720 (a 960x600 window)",
       .command = emulator(dir, "scroll", "opengl"),
       .first_picture = shows_text_blue},
      {.name = "bbsintro's loop, 640x480, no sound",
       .command = ours("bbsintro", false),
       .width = 640,
       .height = 480},
      {.name = "bbsintro's loop, 960x720, sound", .command = ours("bbsintro", true)},
      {.name = "bbsintro's loop, 960x600 (DOSBox's GL window), sound",
       .command = ours("bbsintro", true),
       .width = 960,
       .height = 600},
      {.name = "bbsintro's loop, 960x720, sound, scrolls sent by the client "
               "(KELVRA_WINDOW_X_COPY=0)",
       .command = ours("bbsintro", true, {"KELVRA_WINDOW_X_COPY=0"})},
      {.name = "DOSBox 0.74, palette-fade loop, surface, 640x400",
       .command = emulator(dir, "fade", "surface"),
       .first_picture = shows_text_blue},
      // The slides and their fades, the white flash included, up to the tagline.
      {.name = "groupintro in its fades, 960x720",
       .command = ours("groupintro", true),
       .settle_s = 0.3,
       .measure_s = 3.5},
      // The picture's own width, 4:3: the size nearest to the emulator's unscaled 640x400.
      {.name = "groupintro in its fades, 720x540",
       .command = ours("groupintro", true),
       .width = 720,
       .height = 540,
       .settle_s = 0.3,
       .measure_s = 3.5},
      {.name = "appterm waiting in a field, 960x720",
       .command = ours("appterm", true),
       .settle_s = 12.0,
       .before =
           [](const WindowProgram& p) {
             std::this_thread::sleep_for(std::chrono::seconds(4));  // to the main menu
             // The staged call, then the handle field.
             if (const std::string why = p.xdotool("key Down Down Return"); !why.empty())
               std::fprintf(stderr, "%s\n", why.c_str());
           }},
  };
  if (!other_bin.empty()) {
    cases.push_back({.name = "bbsintro's loop, 960x720, sound, of " + other_bin,
                     .command = ours("bbsintro", true, {}, other_bin)});
  }
  const std::string load_before = load_average();
  std::map<std::string, Series> series;
  for (int r = 0; r < repeats; ++r) {
    for (const Case& c : cases) {
      Figures f;
      if (!run(*server, c, f)) return 1;
      series[c.name].add(f);
      std::fprintf(stderr, "round %d, %s: %.4f CPU/s, X %.4f, %.1f MiB, %.0f ms\n", r + 1,
                   c.name.c_str(), f.process, f.x_server, f.rss_mib, f.first_picture_ms);
    }
  }
  std::printf(
      "medians of %d interleaved rounds (lowest-highest), Xvfb 1280x1024x24, no GPU, %ld "
      "processors; load average (1, 5, 15 min) %s at the start, %s at the end\n\n",
      repeats, ::sysconf(_SC_NPROCESSORS_ONLN), load_before.c_str(), load_average().c_str());
  std::printf(
      "| run | CPU per wall s (process) | X server | peak RSS | launch to first picture |\n");
  std::printf("|---|---|---|---|---|\n");
  for (const Case& c : cases) {
    const Series& s = series[c.name];
    std::printf("| %s | %s | %s | %s MiB | %s ms |\n", c.name.c_str(),
                range(s.process, "%.4f").c_str(), range(s.x_server, "%.4f").c_str(),
                range(s.rss, "%.1f").c_str(), range(s.first, "%.0f").c_str());
  }
  // Ours over theirs, round by round.
  auto ratio = [&](const char* what, size_t i, size_t j, std::vector<double> Series::*figure,
                   double at_most) {
    const std::vector<double>& a = series[cases[i].name].*figure;
    const std::vector<double>& b = series[cases[j].name].*figure;
    Aimed out{what, {}, at_most};
    for (size_t r = 0; r < a.size(); ++r) out.rounds.push_back(b[r] > 0 ? a[r] / b[r] : 0);
    return out;
  };
  Aimed rss{"our peak RSS, the largest of each round", {}, 35, "%.1f", " MiB"};
  Aimed first{"our launch to first picture, the median of each round", {}, 100, "%.0f", " ms"};
  for (int r = 0; r < repeats; ++r) {
    double largest = 0;
    std::vector<double> firsts;
    for (size_t i : {kBbsSmall, kBbs, kBbsGlSize, kBbsNoXCopy, kFades, kFadesSmall, kAppterm}) {
      const Series& s = series[cases[i].name];
      largest = std::max(largest, s.rss[r]);
      firsts.push_back(s.first[r]);
    }
    rss.rounds.push_back(largest);
    first.rounds.push_back(median(firsts));
  }
  Aimed appterm{"appterm waiting in a field, CPU", series[cases[kAppterm].name].process, 0.5,
                "%.2f", " %"};
  for (double& v : appterm.rounds) v *= 100;
  std::vector<Aimed> figures = {
      ratio("bbsintro 640x480 no sound / DOSBox's scroll loop (surface), process CPU", kBbsSmall,
            kDosScroll, &Series::process, 1.0 / 3),
      ratio("bbsintro 960x720 with sound / DOSBox's scroll loop (surface), process CPU", kBbs,
            kDosScroll, &Series::process, 1.0 / 3),
      ratio("bbsintro 960x720 / DOSBox's scroll loop by GL in 960x600, X server CPU", kBbs,
            kDosScrollGl, &Series::x_server, 1),
      ratio("bbsintro 960x600 / DOSBox's scroll loop by GL in 960x600, X server CPU", kBbsGlSize,
            kDosScrollGl, &Series::x_server, 1),
      ratio("bbsintro 960x720 / DOSBox's scroll loop in 640x400 (surface), X server CPU", kBbs,
            kDosScroll, &Series::x_server, 0),
      ratio("groupintro in its fades 960x720 / DOSBox's fade loop, process CPU", kFades, kDosFade,
            &Series::process, 1.0 / 3),
      ratio("groupintro in its fades 720x540 / DOSBox's fade loop, process CPU", kFadesSmall,
            kDosFade, &Series::process, 0),
      ratio("our launch to first picture / DOSBox's to the scroll program's (surface)", kBbs,
            kDosScroll, &Series::first, 0),
      rss,
      first,
      appterm,
  };
  std::printf("\n| figure | median (lowest-highest) | aim | met over the whole range |\n");
  std::printf("|---|---|---|---|\n");
  if (!other_bin.empty()) {
    for (auto [what, figure] : {std::pair{"process CPU", &Series::process},
                                {"X server CPU", &Series::x_server},
                                {"peak RSS", &Series::rss}}) {
      figures.push_back(ratio(
          ("bbsintro 960x720 with sound, this build's / the other's, " + std::string(what)).c_str(),
          kBbs, kOtherBbs, figure, 0));
    }
  }
  for (const Aimed& a : figures) print_aimed(a);
  return 0;
}
