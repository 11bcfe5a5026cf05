// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminal_screen.h: the virtual screen on the controlling terminal:
// detection, the frames at the refresh schedule, dropping frames the terminal cannot take, and
// the terminal put back at the end.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/host/terminal/capabilities.h"
#include "platform/host/terminal/frame_pacer.h"
#include "platform/host/terminal/input_feed.h"
#include "platform/host/terminal/renderer.h"
#include "platform/host/terminal/terminal_device.h"

namespace pc {
class Machine;
}

namespace pc::terminal {

class TerminalScreen {
 public:
  // Takes over /dev/device and asks it what it can do; keys typed meanwhile go to feed. Null when
  // there is no controlling terminal.
  static std::unique_ptr<TerminalScreen> open(const Environment& env, InputFeed& feed);
  ~TerminalScreen();

  int fd() const { return device_->fd(); }
  int wake_fd() const { return device_->wake_fd(); }
  bool output_pending() const { return pacer_.busy(); }

  // Presents the picture if a refresh has begun since the last look and the picture changed.
  void refresh(Machine& machine, uint64_t now_us);
  // When the next refresh wants presenting; UINT64_MAX when nothing waits to be shown.
  uint64_t next_refresh_us(const Machine& machine) const;
  // The terminal takes more output.
  void writable(Machine& machine);
  // A resize, a stop (the terminal handed back as at the end; the process stops) or a resume
  // (the terminal taken over again as at the start): draw everything again now.
  void woken(Machine& machine);
  // The last picture, all of it sent, and the terminal put back.
  void finish(Machine& machine);
  // The terminal has hung up: nothing more is sent to it, not even at the end.
  void hang_up();

 private:
  TerminalScreen(std::unique_ptr<TerminalDevice> device, const Capabilities& caps, InputFeed& feed);
  void take_over();
  void hand_back(Machine& machine, bool restore);
  void present(Machine& machine);
  void draw(Machine& machine, std::string& out);
  void send_setup(std::string& out);
  std::string restore_bytes(bool repaint = false) const;
  void update_restore();

  std::unique_ptr<TerminalDevice> device_;
  Capabilities caps_;
  InputFeed& feed_;
  Renderer renderer_;
  FramePacer pacer_;
  std::string setup_;  // bytes that go ahead of the next frame
  bool kitty_pushed_ = false;
  uint64_t last_look_us_ = 0;
  uint64_t presented_generation_ = UINT64_MAX;
  bool finished_ = false;
};

}  // namespace pc::terminal
