// SPDX-License-Identifier: GPL-2.0-or-later
// tests/terminal/tmux_session.cpp: tmux servers, panes, polling.
#include "tests/terminal/tmux_session.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelvra_test {

// Runs a program in a tmux server of its own so that a test can type into it, read its screen and
// wait for it. The constructor passes tmux a shell script that leaves its results as files in a
// fresh directory; wait_exit and pid poll those files, while input and screen reads go through
// tmux() and so through run_capture. Both wait_for_text and wait_exit are conditions given to
// wait_for. The destructor stops the server before it deletes the directory.
std::string run_capture(const std::string& command, int* status) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n = 0;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  const int raw = ::pclose(p);
  // -1 stands for a shell that did not exit normally, for example one ended by a signal.
  if (status != nullptr) *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

std::string shell_quote(const std::string& s) {
  std::string q = "'";
  // Nothing can be escaped inside single quotes, so a quote closes the string, adds \' and reopens
  // it: it's becomes 'it'\''s'.
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string read_file(const std::filesystem::path& path) {
  // A file that cannot be opened reads as empty; pid() relies on this while it polls.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string bin_dir() {
  const char* b = std::getenv("KELVRA_BIN");
  return b ? b : "";
}

bool have_tmux() {
  int status = 0;
  run_capture("command -v tmux >/dev/null 2>&1", &status);
  return status == 0;
}

namespace {
std::atomic<int> g_sessions{0};
}

TmuxSession::TmuxSession(int cols, int rows, const std::string& program, const std::string& extra) {
  // The process id separates test programs running at once, the counter the sessions within one.
  const int n = g_sessions++;
  socket_ = "kelvra-test-" + std::to_string(::getpid()) + "-" + std::to_string(n);
  dir_ = std::filesystem::temp_directory_path() / socket_;
  std::filesystem::create_directories(dir_);
  // before/after: the terminal's settings; pid: the program's; status: its exit status. The
  // pane then stays, showing what the program left.
  // No display: the programs are to choose the terminal.
  const std::string script =
      "unset DISPLAY WAYLAND_DISPLAY; cd " + shell_quote(dir_.string()) +
      " && stty -g > before && " + "sh -c 'echo $$ > pid; exec \"$0\" \"$@\"' " +
      shell_quote(program) + " " + extra +
      "; echo $? > status.tmp; stty -g > after; mv status.tmp status; exec sleep 600";
  // The script is quoted again as a whole because run_capture's shell must pass it on as one
  // argument. /dev/null keeps the user's tmux settings out.
  tmux("-f /dev/null new-session -d -x " + std::to_string(cols) + " -y " + std::to_string(rows) +
       " -s k " + shell_quote(script));
  tmux("set-option -g status off");
}

TmuxSession::~TmuxSession() {
  // Bypasses tmux() so that a server already gone, as after kill_pane, does not fail the test.
  run_capture(tmux_command("kill-server") + " 2>/dev/null");
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

// The client in a UTF-8 locale, whatever the test was given: it reads the text it sends in it.
std::string TmuxSession::tmux_command(const std::string& args) const {
  return "LC_ALL=C.UTF-8 tmux -u -L " + socket_ + " " + args;
}

std::string TmuxSession::tmux(const std::string& args) const {
  const auto err = dir_ / "tmux-stderr.txt";
  int status = 0;
  // Errors go to a file inside dir_, so the directory must exist before the first call.
  std::string out = run_capture(tmux_command(args) + " 2>" + shell_quote(err.string()), &status);
  if (status != 0)
    ADD_FAILURE() << "tmux " << args << ": status " << status << ", " << read_file(err);
  return out;
}

void TmuxSession::kill_pane() const { tmux("kill-pane -t k"); }

std::string TmuxSession::capture(bool escapes) const {
  // With escapes, -N also keeps the spaces at line ends.
  return tmux(std::string("capture-pane -p ") + (escapes ? "-e -N " : "") + "-t k");
}

std::vector<std::string> TmuxSession::lines(bool escapes) const {
  std::vector<std::string> out;
  std::istringstream in(capture(escapes));
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

// Left unquoted so that the shell splits "Up Enter" into two keys.
void TmuxSession::keys(const std::string& names) const { tmux("send-keys -t k " + names); }
void TmuxSession::type(const std::string& text) const {
  tmux("send-keys -t k -l " + shell_quote(text));
}
std::string TmuxSession::display(const std::string& format) const {
  std::string s = tmux("display -p -t k " + shell_quote(format));
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s;
}
void TmuxSession::resize(int cols, int rows) const {
  tmux("resize-window -t k -x " + std::to_string(cols) + " -y " + std::to_string(rows));
}

bool TmuxSession::wait_for(const std::function<bool(const TmuxSession&)>& pred,
                           std::chrono::milliseconds timeout) const {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before the clock, so pred runs at least once even with a zero timeout.
    if (pred(*this)) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool TmuxSession::wait_for_text(const std::string& text, std::chrono::milliseconds timeout) const {
  // The capture has line breaks, so text that spans two rows is not found.
  return wait_for([&](const TmuxSession& s) { return s.capture().find(text) != std::string::npos; },
                  timeout);
}

int TmuxSession::wait_exit(std::chrono::milliseconds timeout) const {
  const auto status = dir_ / "status";
  // The script renames status into place last, so once it exists it is complete, and so is after.
  if (!wait_for([&](const TmuxSession&) { return std::filesystem::exists(status); }, timeout))
    return -1;
  return std::atoi(read_file(status).c_str());
}

int TmuxSession::pid() const {
  const auto file = dir_ / "pid";
  wait_for([&](const TmuxSession&) { return !read_file(file).empty(); }, std::chrono::seconds(10));
  // Gives 0 if no pid was written within the ten seconds.
  return std::atoi(read_file(file).c_str());
}

}  // namespace kelvra_test
