// SPDX-License-Identifier: GPL-2.0-or-later
// headless_run.cpp: fork and exec of headless-run with its output sent to files.
#include "tests/support/headless_run.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "tests/support/files.h"
#include "tests/support/trace_events.h"

namespace test_support {

namespace fs = std::filesystem;

// Starts a built binary as a child process, waits for it and reads back what it left in files.
// run_headless goes through run_program, which is start_program followed by wait_program; a test
// that acts on the living child calls those two itself. The fixture puts its program's name before
// the arguments and sends both outputs into its own folder, where the message helpers look
// afterwards. SetUp has to create that folder before any path in it is asked for.
fs::path headless_run_tool() { return fs::path(KELVRA_BIN_DIR) / "headless-run"; }

int start_program(const fs::path& binary, const std::vector<std::string>& arguments,
                  const ToolRedirect& redirect) {
  // Checked before the fork, in the parent: a failed execv in the child would show up only as exit
  // status 127, not as a test failure.
  if (::access(binary.c_str(), X_OK) != 0) {
    ADD_FAILURE() << "cannot start " << binary;
    return -1;
  }
  std::vector<std::string> args = {binary.string()};
  args.insert(args.end(), arguments.begin(), arguments.end());
  // These pointers reach into the strings of args, so args must be complete by now and stay
  // untouched until execv. The null entry ends the list.
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(redirect.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(redirect.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    if (redirect.file_size_limit) {
      // SIGXFSZ with its default action, however the suite was started: the program itself
      // must turn a write past the limit into an error.
      ::signal(SIGXFSZ, SIG_DFL);
      // Soft and hard limit are equal, so an unprivileged program cannot raise its own limit
      // again.
      const rlimit limit{*redirect.file_size_limit, *redirect.file_size_limit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  return pid > 0 ? pid : -1;
}

int wait_program(int pid) {
  int raw = 0;
  // The pid test comes first because waitpid takes -1 as "any child" and could reap an unrelated
  // one.
  if (pid <= 0 || ::waitpid(pid, &raw, 0) != pid) return -1;
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  // A child ended by SIGKILL, signal 9, gives 137.
  return WIFSIGNALED(raw) ? 128 + WTERMSIG(raw) : -1;
}

int run_program(const fs::path& binary, const std::vector<std::string>& arguments,
                const ToolRedirect& redirect) {
  return wait_program(start_program(binary, arguments, redirect));
}

int run_headless(const std::vector<std::string>& arguments, const ToolRedirect& redirect) {
  return run_program(headless_run_tool(), arguments, redirect);
}

void HeadlessRunFixture::SetUp() {
  ASSERT_TRUE(fs::exists(headless_run_tool())) << headless_run_tool();
  folder_.emplace(program_ + "-");
}

int HeadlessRunFixture::run(const std::vector<std::string>& arguments) const {
  std::vector<std::string> args = {program_};
  args.insert(args.end(), arguments.begin(), arguments.end());
  ToolRedirect redirect;
  redirect.out = path("out.txt");
  redirect.err = path("err.txt");
  return run_headless(args, redirect);
}

std::string HeadlessRunFixture::read(const std::string& name) const {
  return read_file(path(name));
}

std::vector<std::string> HeadlessRunFixture::program_messages() const {
  std::istringstream err(read("err.txt"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(err, line);) {
    // rfind from position 0 can match only at the very start of the line.
    if (line.rfind(program_ + ": ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

void HeadlessRunFixture::expect_one_failure_message(int status,
                                                    const std::vector<std::string>& texts) const {
  EXPECT_EQ(status, 1);
  const std::vector<std::string> lines = program_messages();
  // ASSERT leaves the function here, so lines[0] below exists.
  ASSERT_EQ(lines.size(), 1u) << read("err.txt");
  for (const std::string& text : texts)
    EXPECT_NE(lines[0].find(text), std::string::npos) << lines[0];
}

uint64_t HeadlessRunFixture::trace_time_us(const std::string& event,
                                           const std::string& fields) const {
  for (const TraceLine& line : read_trace(path("trace.jsonl"))) {
    if (line.name == event && line.line.find(fields) != std::string::npos) return line.t_us;
  }
  // No matching line: a value later than any real time.
  return UINT64_MAX;
}

}  // namespace test_support
