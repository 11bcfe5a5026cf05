// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminal_device.h: the controlling terminal device: raw mode, its size,
// and putting it back on every way out (normal end, signals, crashes).
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace pc::terminal {

class TerminalDevice {
 public:
  // Opens /dev/tty; null when the process has no controlling terminal.
  static std::unique_ptr<TerminalDevice> open();
  ~TerminalDevice();
  TerminalDevice(const TerminalDevice&) = delete;
  TerminalDevice& operator=(const TerminalDevice&) = delete;

  int fd() const { return fd_; }
  // Readable when a resize, a stop asked for or a resume after a stop wants the screen's
  // attention.
  int wake_fd() const;
  // Takes the wake-ups: kResized, kResumed and kStopAsked bits.
  static constexpr int kResized = 1;
  static constexpr int kResumed = 2;
  static constexpr int kStopAsked = 4;
  int take_wakeups();
  // A stop asked for from the keyboard (Ctrl-Z): a kStopAsked wake-up, as SIGTSTP gives.
  void request_stop();
  // Puts the saved modes back and stops the process as SIGTSTP does; returns once it runs again,
  // in raw mode, with a kResumed wake-up waiting.
  void stop_here();

  // Keys as bytes, no echo, no signals from the keyboard (Ctrl-C is a key), no flow control.
  // Every signal that ends the process puts the terminal back first
  // (platform/process/fatal_signals.h); a stop from outside puts it back until the process runs
  // again.
  bool enter_raw();
  // The bytes that put the terminal's modes and screen back: at_end for leave(), on_signal kept
  // ready for the signal handlers (which may have to repaint what a normal end has repainted).
  void set_restore(std::string_view at_end, std::string_view on_signal);
  // Puts everything back now (the restore bytes, the saved modes) and removes the handlers.
  void leave();
  // The terminal has hung up: nothing is written to it again, on any way out (a signal's restore
  // included), and the handlers are removed.
  void hang_up();

  // Columns and rows (80x25 when the terminal does not say).
  void size(int& cols, int& rows) const;
  // Writes everything, waiting for the terminal as long as timeout_ms allows.
  bool write_all(std::string_view bytes, int timeout_ms) const;

 private:
  explicit TerminalDevice(int fd) : fd_(fd) {}
  int fd_ = -1;
  bool raw_ = false;
  bool hung_up_ = false;
  std::string at_end_;
};

}  // namespace pc::terminal
