// SPDX-License-Identifier: GPL-2.0-or-later
// headless_run.h: headless-run (or another built binary) as a child process: arguments, exit
// status, output.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/test_folder.h"

namespace test_support {

// The built tool.
std::filesystem::path headless_run_tool();

struct ToolRedirect {
  std::filesystem::path out = "/dev/null";  // standard output
  std::filesystem::path err = "/dev/null";  // standard error
  std::optional<uint64_t> file_size_limit;  // RLIMIT_FSIZE of the run, in bytes
};

// Runs a binary with these arguments (no shell between), standard input empty: its exit status,
// 128 + the signal when a signal ended it, -1 (and a test failure) when it cannot be started.
int run_program(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
                const ToolRedirect& redirect);
// The same in two steps, for a test that acts on the running child: its pid (-1 when it cannot
// be started), then its status as run_program gives it.
int start_program(const std::filesystem::path& binary, const std::vector<std::string>& arguments,
                  const ToolRedirect& redirect);
int wait_program(int pid);
// The same for headless-run.
int run_headless(const std::vector<std::string>& arguments, const ToolRedirect& redirect);

// A test of one program through headless-run, in a folder of its own: standard output and error
// land in out.txt and err.txt there.
class HeadlessRunFixture : public ::testing::Test {
 protected:
  explicit HeadlessRunFixture(std::string program) : program_(std::move(program)) {}
  void SetUp() override;

  // headless-run PROGRAM arguments...
  int run(const std::vector<std::string>& arguments) const;
  std::string path(const std::string& name) const { return (folder_->path() / name).string(); }
  // A file of the folder, whole.
  std::string read(const std::string& name) const;
  // The lines of standard error that start with "PROGRAM: ".
  std::vector<std::string> program_messages() const;
  // A run that failed as a program should: status 1 and one message of its own on standard
  // error, holding each of these texts.
  void expect_one_failure_message(int status, const std::vector<std::string>& texts) const;
  // Time in microseconds of the first line of trace.jsonl for this event that holds this text.
  uint64_t trace_time_us(const std::string& event, const std::string& fields) const;

 private:
  std::string program_;
  std::optional<TestFolder> folder_;
};

}  // namespace test_support
