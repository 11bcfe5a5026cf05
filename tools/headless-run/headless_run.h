// SPDX-License-Identifier: GPL-2.0-or-later
// tools/headless-run/headless_run.h: the headless-run command: options, the run on the headless
// host, its outputs.
//
// The command is a library so that the real binary (the three programs) and the test suite's
// runner (small test programs) share every line of it; only the table of programs differs.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/host/headless/key_script.h"
#include "platform/host/headless/shot_file.h"
#include "programs/program_table.h"

namespace headless_run {

using programs::Program;

struct Shot {
  std::optional<uint64_t> time_ms;  // nothing: when the program ends
  std::string path;
};

struct Options {
  std::string program;
  std::vector<pc::ScriptKey> keys;
  std::string cwd;
  std::string stdout_path;
  std::vector<Shot> shots;
  std::optional<pc::ShotSize>
      shot_size;  // --shot-size: PNG shots as a window of that size shows them
  std::string trace_path;
  std::string audio_path;
  std::string opl_path;     // --opl: every FM register write of the run
  std::string record_path;  // --record: the run as an animated GIF or a video with sound
  uint64_t record_from_ms = 0;
  std::optional<uint64_t> record_to_ms;
  int record_scale = 1;
  int record_width = 0;  // --record-size: a video's frame of a fixed size
  int record_height = 0;
  uint64_t max_ms = 600'000;
  bool help = false;
  bool version = false;
};

// Exit statuses of the command's own (the program's status passes through otherwise).
constexpr int kStatusUsage = 2;         // bad option, key script or program name; nothing run
constexpr int kStatusOutputFailed = 3;  // the run happened, an output file could not be written

std::string help_text(std::span<const Program> programs);

// Parses argv[1..]; on a fault returns nothing and error says what is wrong.
std::optional<Options> parse_options(int argc, char** argv, std::string* error);

// The whole command: parse, run, write the outputs; returns the process exit status.
int main(int argc, char** argv, std::span<const Program> programs);

}  // namespace headless_run
