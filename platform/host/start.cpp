// platform/host/start.cpp: starts a program on the first host that can run here.
#include <memory>
#include <unistd.h>

#include "platform/fatal_signals.h"
#include "platform/host/host.h"
#include "platform/host/null/null_host.h"
#include "platform/host/terminal/terminal_host.h"
#include "platform/host/window/window_host.h"
#include "platform/machine.h"

namespace pc {

namespace {

// Each opener gives its host, or nothing when it cannot run here (no display, no terminal).
// Tried in order: the window, then the terminal, then the null host, which always opens.
using HostOpener = std::unique_ptr<Host> (*)();

std::unique_ptr<Host> open_null_on_stdin() { return open_null_host(0); }

constexpr HostOpener kHostOpeners[] = {
    open_window_host,
    open_terminal_host,
    open_null_on_stdin,
};

}  // namespace

int start_program(int /*argc*/, char** /*argv*/, int (*entry)()) {
  std::unique_ptr<Host> host;
  for (const HostOpener open : kHostOpeners) {
    host = open();
    if (host) break;
  }
  // After the host opened, so that a handler of its own (the window's close on SIGINT) stays.
  install_fatal_signal_handlers();
  Machine machine(*host);
  // DOS writes to the screen unless standard output was redirected away from the console.
  if (::isatty(1)) {
    machine.set_stdout(StdoutTarget::Screen, 1);
  } else {
    machine.set_stdout(StdoutTarget::Redirected, 1);
  }
  return machine.run(entry);
}

}  // namespace pc
