// appterm_run.cpp: runs headless-run appterm in a child process and reads back its shots and trace.
#include "appterm_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace appterm_test {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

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
  const nlohmann::json json = nlohmann::json::parse(read_file(path));
  Screen screen;
  screen.font = json.at("font").get<std::string>();
  for (const auto& cell : json.at("cells")) screen.cells.emplace_back(cell.at(0).get<int>(), cell.at(1).get<int>());
  for (const auto& entry : json.at("dac")) {
    screen.dac.push_back({entry.at(0).get<int>(), entry.at(1).get<int>(), entry.at(2).get<int>()});
  }
  screen.cursor_col = json.at("cursor").at("col").get<int>();
  screen.cursor_row = json.at("cursor").at("row").get<int>();
  return screen;
}

std::vector<TraceEvent> read_trace(const fs::path& path) {
  std::vector<TraceEvent> events;
  std::istringstream lines(read_file(path));
  for (std::string line; std::getline(lines, line);) {
    const nlohmann::json json = nlohmann::json::parse(line);
    TraceEvent event;
    event.t_us = static_cast<uint64_t>(std::llround(json.at("t").get<double>() * 1000.0));
    event.name = json.at("ev").get<std::string>();
    event.line = line;
    events.push_back(event);
  }
  return events;
}

}  // namespace

RunFolder::RunFolder() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');
  root_ = fs::path(::testing::TempDir()) / ("kelvra-appterm-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(root_);
  cwd_ = root_ / "cwd";
  fs::create_directories(cwd_);
}

RunFolder::~RunFolder() {
  std::error_code ignored;
  fs::permissions(cwd_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(root_, ignored);
}

std::vector<std::string> RunFolder::entries() const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(cwd_)) names.push_back(entry.path().filename().string());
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
  const fs::path tool = fs::path(KELVRA_BIN_DIR) / "headless-run";
  std::vector<std::string> args = {tool.string(), "appterm", "--keys", options.keys, "--cwd", cwd_.string()};
  std::vector<fs::path> shot_paths;
  for (size_t i = 0; i < options.shots_ms.size(); ++i) {
    shot_paths.push_back(root_ / ("shot" + std::to_string(i) + ".json"));
    args.push_back("--shot");
    args.push_back(std::to_string(options.shots_ms[i]) + ":" + shot_paths.back().string());
  }
  const fs::path end_path = root_ / "end.json";
  const fs::path trace_path = root_ / "trace.jsonl";
  const fs::path err_path = root_ / "err.txt";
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

  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(err, 2);
    if (options.file_size_limit) {
      // A write past the limit then fails with EFBIG instead of ending the process.
      ::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{*options.file_size_limit, *options.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  RunResult result;
  int raw = 0;
  if (pid > 0 && ::waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) result.status = WEXITSTATUS(raw);
  result.err = read_file(err_path);
  for (const fs::path& path : shot_paths) {
    if (fs::exists(path)) result.shots.push_back(read_screen(path));
  }
  if (options.end_shot && fs::exists(end_path)) result.end = read_screen(end_path);
  if (options.trace && fs::exists(trace_path)) result.trace = read_trace(trace_path);
  return result;
}

}  // namespace appterm_test
