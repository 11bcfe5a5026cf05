// SPDX-License-Identifier: GPL-2.0-or-later
// appterm_run.cpp: runs headless-run appterm in a child process and reads back its shots and trace.
#include "appterm_run.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "tests/support/headless_run.h"

namespace appterm_test {

namespace fs = std::filesystem;

// Runs appterm under headless-run and turns what it leaves on disk into a RunResult. A run builds
// the argument list, starts the tool with its error output sent to a file, then reads back that
// text, the JSON shots and the trace. These outputs go in the root folder, while the program works
// in the folder below it that entries() lists. The text helpers prepare key scripts: a literal
// "<2" becomes "\<\2".
std::string literal(const std::string& text) {
  std::string keys;
  for (char c : text) {
    if (c == '@' || c == '<' || c == '\\' || (c >= '0' && c <= '9')) keys += '\\';
    keys += c;
  }
  return keys;
}

std::string repeat(const std::string& keys, int times) {
  std::string all;
  for (int i = 0; i < times; ++i) all += keys;
  return all;
}

std::string Screen::text(int row, int first, int last) const {
  std::string out;
  // Both ends count, from 1: columns 35 to 47 give 13 characters.
  for (int col = first; col <= last; ++col) out += static_cast<char>(char_at(col, row));
  return out;
}

std::optional<uint64_t> RunResult::first(const std::string& name) const {
  for (const TraceEvent& e : trace) {
    if (e.name == name) return e.t_us;
  }
  return std::nullopt;
}

namespace {

Screen read_screen(const fs::path& path) {
  // A parse error or an absent key throws, so a damaged shot can't pass for an empty screen.
  const nlohmann::json json = nlohmann::json::parse(read_file(path));
  Screen screen;
  screen.font = json.at("font").get<std::string>();
  for (const auto& cell : json.at("cells"))
    screen.cells.emplace_back(cell.at(0).get<int>(), cell.at(1).get<int>());
  for (const auto& entry : json.at("dac")) {
    screen.dac.push_back({entry.at(0).get<int>(), entry.at(1).get<int>(), entry.at(2).get<int>()});
  }
  screen.cursor_col = json.at("cursor").at("col").get<int>();
  screen.cursor_row = json.at("cursor").at("row").get<int>();
  screen.cursor_visible = json.at("cursor").at("visible").get<bool>();
  return screen;
}

}  // namespace

RunFolder::RunFolder() : root_("kelvra-appterm-"), cwd_(root_ / "cwd") {
  fs::create_directories(cwd_);
}

std::vector<std::string> RunFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cwd_))
    names.push_back(entry.path().filename().string());
  // The directory iterator promises no order, and tests compare the whole list.
  std::sort(names.begin(), names.end());
  return names;
}

RunResult RunFolder::run(const std::string& keys, const std::vector<uint64_t>& shots_ms) const {
  RunOptions options;
  options.keys = keys;
  options.shots_ms = shots_ms;
  return run(options);
}

RunResult RunFolder::run(const RunOptions& options) const {
  std::vector<std::string> args = {"appterm", "--keys", options.keys, "--cwd", cwd_.string()};
  std::vector<fs::path> shot_paths;
  for (size_t i = 0; i < options.shots_ms.size(); ++i) {
    shot_paths.push_back(root_ / ("shot" + std::to_string(i) + ".json"));
    args.push_back("--shot");
    // Time and path form one argument: a first shot at 5000 gives "5000:" and then the path of
    // shot0.json.
    args.push_back(std::to_string(options.shots_ms[i]) + ":" + shot_paths.back().string());
  }
  const fs::path end_path = root_ / "end.json";
  const fs::path trace_path = root_ / "trace.jsonl";
  const fs::path err_path = root_ / "err.txt";
  // The names are the same for every run in this folder, so an earlier run's end shot or trace
  // would otherwise pass the exists checks below.
  fs::remove(end_path);
  fs::remove(trace_path);
  if (options.end_shot) {
    args.push_back("--shot-end");
    args.push_back(end_path.string());
  }
  if (options.trace) {
    args.push_back("--trace");
    args.push_back(trace_path.string());
  }

  test_support::ToolRedirect redirect;
  redirect.err = err_path;
  redirect.file_size_limit = options.file_size_limit;
  RunResult result;
  if (options.through.empty()) {
    result.status = test_support::run_headless(args, redirect);
  } else {
    // The first word is the program to start; its other words come before the headless-run path
    // and its arguments, so {"tracer", "-f"} runs as tracer -f headless-run appterm and so on.
    std::vector<std::string> through(options.through.begin() + 1, options.through.end());
    through.push_back(test_support::headless_run_tool().string());
    through.insert(through.end(), args.begin(), args.end());
    result.status = test_support::run_program(options.through[0], through, redirect);
  }
  result.err = read_file(err_path);
  for (const fs::path& path : shot_paths) {
    // A shot without a file is skipped, not left blank, so later shots move down an index; compare
    // the size with the times asked for before indexing.
    if (fs::exists(path)) result.shots.push_back(read_screen(path));
  }
  if (options.end_shot && fs::exists(end_path)) result.end = read_screen(end_path);
  if (options.trace && fs::exists(trace_path)) result.trace = test_support::read_trace(trace_path);
  return result;
}

}  // namespace appterm_test
