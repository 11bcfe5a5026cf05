// SPDX-License-Identifier: GPL-2.0-or-later
// tests/terminal/tmux_session.h: one program in its own tmux server, driven like a user would.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace kelvra_test {

// Runs command (through sh) and gives its standard output.
std::string run_capture(const std::string& command, int* status = nullptr);
std::string shell_quote(const std::string& s);
std::string read_file(const std::filesystem::path& path);
// The directory of the built programs; empty when the environment does not say.
std::string bin_dir();
bool have_tmux();

class TmuxSession {
 public:
  // Starts `program` in a pane of cols x rows, in a fresh directory, wrapped so that the
  // terminal's settings before and after, the program's pid and its exit status land in files
  // there; extra is added to the program's command line (a redirection, say).
  TmuxSession(int cols, int rows, const std::string& program, const std::string& extra = "");
  ~TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // The pane as text, or with SGR colours (-e).
  std::string capture(bool escapes = false) const;
  std::vector<std::string> lines(bool escapes = false) const;
  // tmux send-keys: key names (Enter, Up, C-c) or, literal, text as typed.
  void keys(const std::string& names) const;
  void type(const std::string& text) const;
  std::string display(const std::string& format) const;
  void resize(int cols, int rows) const;
  // Closes the pane, and with it the terminal the program runs in: it hangs up.
  void kill_pane() const;

  // Polls the pane every 20 ms until pred holds or timeout passes.
  bool wait_for(const std::function<bool(const TmuxSession&)>& pred,
                std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  bool wait_for_text(const std::string& text,
                     std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
  // Waits for the program to end; its exit status, or -1 at the timeout.
  int wait_exit(std::chrono::milliseconds timeout = std::chrono::seconds(60)) const;
  int pid() const;

 private:
  std::string tmux_command(const std::string& args) const;
  // Runs tmux; a failure is the test's.
  std::string tmux(const std::string& args) const;
  std::string socket_;
  std::filesystem::path dir_;
};

}  // namespace kelvra_test
