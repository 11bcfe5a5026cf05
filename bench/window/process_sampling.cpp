// SPDX-License-Identifier: GPL-2.0-or-later
// bench/window/process_sampling.cpp: /proc/PID/stat, /proc/PID/task/*/stat and schedstat, and
// VmHWM read; window shots looked at.
#include "bench/window/process_sampling.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace kelvra_window_bench {

// Samples a running process through /proc and checks window shots by looking at a subset of their
// bytes. The CPU and memory readers return running totals or a peak, so a caller wanting a rate
// takes two readings and divides the difference by wall time. A file that cannot be read counts as
// 0.
double cpu_seconds_of(const std::string& stat_path) {
  std::ifstream stat(stat_path);
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');  // the command name may hold spaces and parentheses
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string skip;
  // Eleven fields after the name are dropped, so the next two read are utime and stime.
  for (int i = 0; i < 11; ++i) fields >> skip;  // state .. cmajflt
  double utime = 0, stime = 0;
  fields >> utime >> stime;
  return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

double cpu_seconds(pid_t pid) { return cpu_seconds_of("/proc/" + std::to_string(pid) + "/stat"); }

double cpu_ns(pid_t pid) {
  double total = 0;
  std::error_code error;
  // Given an error code, a process already gone yields an empty listing instead of an exception.
  for (const auto& task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double run_ns = 0;
    if (schedstat >> run_ns) total += run_ns;
  }
  return total;
}

double peak_rss_mib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    // The kernel gives kB: 2048 becomes 2.0 MiB.
    if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
  }
  return 0;
}

CpuSplit cpu_split(pid_t pid) {
  CpuSplit split;
  const std::string base = "/proc/" + std::to_string(pid);
  // This total keeps the time of ended threads, so the parts below can add up to less.
  split.total = cpu_seconds_of(base + "/stat");
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(base + "/task", error)) {
    std::ifstream comm_file(task.path() / "comm");
    std::string comm;
    std::getline(comm_file, comm);
    const double t = cpu_seconds_of((task.path() / "stat").string());
    // The main thread's id equals the pid; testing it first makes its name irrelevant.
    if (task.path().filename() == std::to_string(pid)) {
      split.program += t;
    } else if (comm.rfind("llvmpipe", 0) == 0 || comm.rfind("softpipe", 0) == 0) {
      split.gl += t;
    } else if (comm.rfind("SDLAudio", 0) == 0) {
      split.sound += t;
    } else {
      split.window += t;
    }
  }
  return split;
}

bool lit(const pc::RgbImage& shot) {
  // 97 is not a multiple of 3, so successive samples (0, 97, 194) rotate through red, green and
  // blue.
  for (size_t i = 0; i < shot.pixels.size(); i += 97) {
    if (shot.pixels[i] != 0) return true;
  }
  return false;
}

bool shows_text_blue(const pc::RgbImage& shot) {
  // Every seventh pixel; whole-pixel steps keep i on a red byte.
  for (size_t i = 0; i + 2 < shot.pixels.size(); i += 3 * 7) {
    const uint8_t r = shot.pixels[i], g = shot.pixels[i + 1], b = shot.pixels[i + 2];
    if (b >= 96 && r <= 48 && g <= 48) return true;
  }
  return false;
}

}  // namespace kelvra_window_bench
