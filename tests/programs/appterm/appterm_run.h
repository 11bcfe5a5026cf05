// SPDX-License-Identifier: GPL-2.0-or-later
// appterm_run.h: one appterm run through headless-run in a folder of its own, and what it left.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/test_folder.h"
#include "tests/support/trace_events.h"

namespace appterm_test {

// A shot read back from headless-run's JSON.
struct Screen {
  std::string font;                        // "standard" or "user"
  std::vector<std::pair<int, int>> cells;  // [char, attr], row-major, 80 a row
  std::vector<std::array<int, 3>> dac;
  int cursor_col = 0;
  int cursor_row = 0;
  bool cursor_visible = false;

  int char_at(int col, int row) const {
    return cells[static_cast<size_t>((row - 1) * 80 + col - 1)].first;
  }
  int attr_at(int col, int row) const {
    return cells[static_cast<size_t>((row - 1) * 80 + col - 1)].second;
  }
  // The characters of columns first..last of a row, as CP437 bytes.
  std::string text(int row, int first, int last) const;
};

using TraceEvent = test_support::TraceLine;

struct RunResult {
  int status = -1;
  std::string err;
  std::vector<Screen> shots;  // in the order asked for
  std::optional<Screen> end;
  std::vector<TraceEvent> trace;

  // Time of the first event of this name, if there is one.
  std::optional<uint64_t> first(const std::string& name) const;
};

struct RunOptions {
  std::string keys;                // headless-run's key syntax
  std::vector<uint64_t> shots_ms;  // screens at these virtual times
  bool end_shot = true;
  bool trace = true;
  std::optional<uint64_t> file_size_limit;  // RLIMIT_FSIZE of the run, in bytes
  std::vector<std::string> through;  // a command the run goes through (a tracer); empty: none
};

// A fresh folder per test, the program's current directory; removed afterwards.
class RunFolder {
 public:
  RunFolder();
  RunFolder(const RunFolder&) = delete;
  RunFolder& operator=(const RunFolder&) = delete;

  const std::filesystem::path& cwd() const { return cwd_; }
  RunResult run(const RunOptions& options) const;
  RunResult run(const std::string& keys, const std::vector<uint64_t>& shots_ms = {}) const;
  // The names in the program's folder, sorted.
  std::vector<std::string> entries() const;

 private:
  test_support::TestFolder root_;  // holds cwd_ and the outputs, so that the outputs stay out of it
  std::filesystem::path cwd_;
};

using test_support::read_file;
using test_support::write_file;

// Text made literal in the key syntax: '@', '<', '\' and digits (which could run on from a
// time) get a backslash.
std::string literal(const std::string& text);
std::string repeat(const std::string& keys, int times);

}  // namespace appterm_test
