// SPDX-License-Identifier: GPL-2.0-or-later
// bench/window/process_sampling.h: what the window benches read about a running program: its
// CPU time from /proc (the process's, or by thread), its peak resident memory, and whether a
// window shot shows anything yet, or the DOS program's picture.
#pragma once

#include <sys/types.h>

#include <string>

#include "platform/picture/render.h"

namespace kelvra_window_bench {

// User and system CPU time of a process or thread so far, in seconds, from its stat file (in
// clock ticks, 10 ms here).
double cpu_seconds_of(const std::string& stat_path);
double cpu_seconds(pid_t pid);
// The time the process's threads have run so far, in nanoseconds, from their schedstat files;
// threads that have ended no longer count.
double cpu_ns(pid_t pid);
// The process's peak resident set (VmHWM), in MiB.
double peak_rss_mib(pid_t pid);

// The process's CPU time by who spends it: the program's thread (the main one), the GL
// library's own workers (Mesa's software rasterizer where there is no GPU), the sound thread,
// and the rest (the window's thread).
struct CpuSplit {
  double total = 0, program = 0, gl = 0, sound = 0, window = 0;
};
CpuSplit cpu_split(pid_t pid);

// Whether a shot of a window has any pixel lit (sampled).
bool lit(const pc::RgbImage& shot);
// Whether a shot has a pixel of the text modes' blue, or near it (a scaled picture's blend):
// the DOS programs of the benches show it from their first picture on, the emulator's logo and
// console never do.
bool shows_text_blue(const pc::RgbImage& shot);

}  // namespace kelvra_window_bench
