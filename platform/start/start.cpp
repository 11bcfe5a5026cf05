// SPDX-License-Identifier: GPL-2.0-or-later
// platform/start/start.cpp: starts a program on the first host that can run here.
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "platform/host/null/null_host.h"
#include "platform/host/terminal/terminal_host.h"
#include "platform/host/window/window_host.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/process/fatal_signals.h"
#include "platform/process/standard_options.h"

namespace pc {

namespace {

// Each opener gives its host, or nothing when it cannot run here (no display, no terminal).
// Tried in order: the window, then the terminal, then the null host, which always opens.
struct HostOpener {
  std::unique_ptr<Host> (*open)();
  bool shows_screen;  // DOS writes to standard output can land on its screen
};

std::unique_ptr<Host> open_null_on_stdin() { return open_null_host(0); }

constexpr HostOpener kHostOpeners[] = {
    {open_window_host, true},
    {open_terminal_host, true},
    {open_null_on_stdin, false},
};

// The programs take no arguments: --help (-h) and --version answer on standard output before
// any host opens; every other argument is ignored.
std::optional<int> answer_option(int argc, char** argv) {
  if (argc < 1) return std::nullopt;
  std::string name = argv[0];
  name.erase(0, name.rfind('/') + 1);  // npos + 1 is 0: no folder to drop
  std::string help = "Usage: " + name + " [--help | --version]\n";
  help += "Kelvra " + name + " " + KELVRA_VERSION + ": runs in a window when a graphical display\n";
  help += "opens, else in the terminal it was started from, else with no screen and keys\n";
  help += "read from standard input. Takes no arguments; any other is ignored.\n";
  help += "The manual: man 6 " + name + "\n";
  return answer_help_or_version(argc, argv, name, help);
}

}  // namespace

int start_program(int argc, char** argv, int (*entry)()) {
  if (const std::optional<int> status = answer_option(argc, argv)) return *status;
  std::unique_ptr<Host> host;
  bool shows_screen = false;
  for (const HostOpener& opener : kHostOpeners) {
    host = opener.open();
    shows_screen = opener.shows_screen;
    if (host) break;
  }
  // After the host opened, so that a handler of its own (the window's close on SIGINT) stays.
  install_fatal_signal_handlers();
  Machine machine(*host);
  // DOS writes to the screen unless standard output was redirected away from the console. With
  // no screen to show them (the null host, a terminal that cannot move the cursor), they go to
  // standard output as they are: a terminal there still shows them.
  if (::isatty(1) && shows_screen) {
    machine.set_stdout(StdoutTarget::Screen, 1);
  } else {
    machine.set_stdout(StdoutTarget::Redirected, 1);
  }
  return machine.run(entry);
}

}  // namespace pc
