// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/fatal_signals.h: what every signal that would end the process does first (the
// terminal put back, half-written files removed) before it ends the process as it would have.
#pragma once

#include <csignal>
#include <string>

namespace pc {

// Installs the handlers, once a process; calling it again is harmless. Every signal whose default
// action ends the process is caught, except those already ignored or handled by someone else
// when this runs (a nohup, a window library's own SIGINT); crash signals are always caught.
// SIGPIPE and SIGXFSZ are ignored, so that a write into a closed pipe or beyond the file-size
// limit fails as an ordinary error the program hears of.
void install_fatal_signal_handlers();

// The one async-signal-safe routine the handlers call before the process ends (the terminal's
// restore); nullptr takes it away.
void set_fatal_signal_restore(void (*restore)());

// While one of these lives, every signal that ends the process waits in this thread (the crash
// signals sent from outside too), and a handler that runs meanwhile on another thread waits for
// it to end: a file and its registration below come and go together, whichever thread a signal
// lands on.
class FatalSignalsHeld {
 public:
  FatalSignalsHeld();
  ~FatalSignalsHeld();
  FatalSignalsHeld(const FatalSignalsHeld&) = delete;
  FatalSignalsHeld& operator=(const FatalSignalsHeld&) = delete;

 private:
  sigset_t previous_{};
};

// A file being written that must not outlive a signal that ends the process: the handlers unlink
// it. A relative path is taken from the current directory of the moment of the call. When every
// slot is taken or the path is too long, the file is just not covered (returns false).
class RemovedOnFatalSignal {
 public:
  RemovedOnFatalSignal() = default;
  explicit RemovedOnFatalSignal(const std::string& path) { cover(path); }
  ~RemovedOnFatalSignal() { release(); }
  RemovedOnFatalSignal(RemovedOnFatalSignal&& other) noexcept : slot_(other.slot_) {
    other.slot_ = -1;
  }
  RemovedOnFatalSignal& operator=(RemovedOnFatalSignal&& other) noexcept;
  RemovedOnFatalSignal(const RemovedOnFatalSignal&) = delete;
  RemovedOnFatalSignal& operator=(const RemovedOnFatalSignal&) = delete;

  bool cover(const std::string& path);
  // The file is the caller's again (renamed into place, or removed): the handlers leave it be.
  void release();

 private:
  int slot_ = -1;
};

}  // namespace pc
