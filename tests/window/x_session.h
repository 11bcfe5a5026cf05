// SPDX-License-Identifier: GPL-2.0-or-later
// tests/window/x_session.h: an Xvfb server of the test's own, a program in a window on it, and
// what a user does and sees there: keys through xdotool, the window's pixels, its close button.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/render.h"

struct _XDisplay;

namespace kelvra_window_test {

using Millis = std::chrono::milliseconds;

std::string bin_dir();
std::string read_file(const std::filesystem::path& path);
// Runs a command through sh; its exit status.
int run_shell(const std::string& command);
std::string shell_quote(const std::string& s);

class XServer {
 public:
  // A fresh Xvfb on a free display (1280x1024, 24 bits); nothing when it cannot start.
  static std::unique_ptr<XServer> start();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& name() const { return name_; }  // ":N"
  _XDisplay* x() const { return display_; }
  pid_t pid() const { return pid_; }

  XServer(pid_t pid, std::string name, _XDisplay* display)
      : pid_(pid), name_(std::move(name)), display_(display) {}

 private:
  pid_t pid_;
  std::string name_;
  _XDisplay* display_;
};

// Any command in a window: run by sh in the program's directory, with these NAME=VALUE
// variables after the usual ones; its window found by its WM_CLASS where given, else as the
// one that names a process (the server runs one program at a time).
struct WindowCommand {
  std::string command;
  std::vector<std::string> env;
  std::string window_class;
};

// One program started on the server in a fresh directory, with SDL's dummy sound driver.
// stdout_to: a file name in that directory, or empty for a pseudo-terminal (so that the
// program's DOS output goes to its screen, as from a shell).
class WindowProgram {
 public:
  WindowProgram(XServer& server, const std::string& program, const std::string& stdout_to,
                const std::vector<std::string>& env = {});
  WindowProgram(XServer& server, const WindowCommand& command);
  ~WindowProgram();
  WindowProgram(const WindowProgram&) = delete;
  WindowProgram& operator=(const WindowProgram&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  pid_t pid() const { return pid_; }
  unsigned long window() const { return window_; }
  // The program's window once it is shown; 0 at the timeout.
  unsigned long wait_window(Millis timeout = Millis(20000));
  // The same, for a program that has put another window in the place of the one found.
  unsigned long wait_new_window(Millis timeout = Millis(20000));
  pc::RgbImage shot() const;
  // Polls the window until pred holds for a screenshot; false at the timeout.
  bool wait_for(const std::function<bool(const pc::RgbImage&)>& pred,
                Millis timeout = Millis(30000)) const;
  // xdotool commands on the window after giving it the focus, e.g. "key x", "keydown space";
  // empty when they ran, else what went wrong.
  [[nodiscard]] std::string xdotool(const std::string& commands) const;
  void resize(int w, int h) const;
  void close() const;  // the window manager's close (WM_DELETE_WINDOW)
  std::string title() const;
  bool wait_title_ending(const std::string& tail, Millis timeout = Millis(30000)) const;
  // The exit status once the program has ended; nothing while it runs.
  std::optional<int> status();
  // Waits for the end; -1 at the timeout.
  int wait_exit(Millis timeout = Millis(30000));

 private:
  XServer& server_;
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  std::string window_class_;
  std::optional<int> status_;
  unsigned long window_ = 0;
};

// Another client's plain window laid over a rectangle of a program's window (in that window's
// coordinates) while it lives; gone, it uncovers that part again.
class CoveringWindow {
 public:
  CoveringWindow(XServer& server, const WindowProgram& under, int x, int y, int w, int h);
  ~CoveringWindow();
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;

 private:
  XServer& server_;
  unsigned long window_ = 0;
};

// The headless picture placed as the window places it: the largest centred 4:3 rectangle,
// black around it. Empty when every pixel of the window lies between the colours of the
// picture's pixels around the matching place (so sharp or smooth enlargement both pass, a
// wrong colour, a shifted glyph or a wrong aspect do not); else what differs, and where. Only
// picture rows [first_row, last_row) are compared.
std::string compare_with_picture(const pc::RgbImage& window, const pc::RgbImage& picture,
                                 int first_row = 0, int last_row = -1);

}  // namespace kelvra_window_test
