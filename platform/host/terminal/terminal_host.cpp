// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminal_host.cpp: the terminal's side of the real-time loop: keys read
// from the terminal, refreshes presented on it.
#include "platform/host/terminal/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/host/core/ppoll_timeout.h"
#include "platform/host/core/realtime_loop.h"
#include "platform/host/terminal/input_feed.h"
#include "platform/host/terminal/terminal_screen.h"
#include "platform/host/terminal/terminfo.h"
#include "platform/machine/machine.h"
#include "platform/sound/mixer.h"

namespace pc {
namespace {

using terminal::InputFeed;
using terminal::TerminalScreen;

class TerminalHost final : public Host, private RealtimeIo {
 public:
  explicit TerminalHost(const terminal::Environment& env)
      : feed_(terminal::decide(env, {}).input, false) {}

  bool open(const terminal::Environment& env) {
    screen_ = TerminalScreen::open(env, feed_);
    return screen_ != nullptr;
  }

  void advance_to(Machine& machine, uint64_t deadline_us) override {
    loop_.advance_to(machine, deadline_us);
  }
  void wait_for_key(Machine& machine) override { loop_.wait_for_key(machine); }
  void program_ended(Machine& machine, int) override { screen_->finish(machine); }

 private:
  // ---- RealtimeIo
  // No sound device here: the mixer runs free and nobody asks it for samples.
  void start(Machine& machine) override { machine.mixer().set_free_running(true); }

  // A hang-up ends the program as an ended standard input does on the null host, with the break
  // key's status; the keys typed before it are of no one's any more.
  bool deliver(Machine& machine, uint64_t upto_us, uint64_t now_us) override {
    if (hung_up_) machine.end_run(kBreakStatus);
    feed_.expire(now_us);
    return feed_.deliver(machine, upto_us);
  }

  void present(Machine& machine, uint64_t now_us) override { screen_->refresh(machine, now_us); }

  uint64_t next_due_us(const Machine& machine) const override {
    return std::min(
        {feed_.next_event_us(machine), feed_.next_expiry_us(), screen_->next_refresh_us(machine)});
  }

  // A short wait before anything is due in real time (a refresh to show, a key event, an Esc
  // timeout) need not sleep: nothing of it can be seen. Saves the wake-ups of bbsintro's
  // microsecond pauses between two refreshes.
  uint64_t run_ahead_us() const override { return screen_->output_pending() ? 0 : 20'000; }

  // Sleeps, handling input, room for output and wake-ups that come first.
  void wait(Machine& machine, std::optional<uint64_t> timeout_us) override {
    timespec limit{};
    pollfd fds[2] = {{screen_->fd(), 0, 0}, {screen_->wake_fd(), POLLIN, 0}};
    if (!feed_.waiting_for_room(machine)) fds[0].events |= POLLIN;
    if (screen_->output_pending()) fds[0].events |= POLLOUT;
    if (fds[0].events == 0) fds[0].fd = -1;
    const int n = ::ppoll(fds, 2, ppoll_timeout(timeout_us, limit), nullptr);
    if (n <= 0) return;  // time is up, or a signal: the loop looks at the clock again
    if (fds[0].revents & POLLIN) read_input();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) hang_up();
    if (hung_up_) return;
    if (fds[0].revents & POLLOUT) screen_->writable(machine);
    if (fds[1].revents & POLLIN) screen_->woken(machine);
  }

  void read_input() {
    uint8_t bytes[1024];
    const ssize_t n = ::read(screen_->fd(), bytes, sizeof bytes);
    if (n > 0) {
      feed_.push(bytes, static_cast<size_t>(n), loop_.clock().machine_now());
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      hang_up();  // end of file or EIO: the terminal has hung up
    }
  }

  void hang_up() {
    hung_up_ = true;
    screen_->hang_up();
  }

  InputFeed feed_;
  std::unique_ptr<TerminalScreen> screen_;
  RealtimeLoop loop_{*this};
  bool hung_up_ = false;
};

}  // namespace

std::unique_ptr<Host> open_terminal_host() {
  const terminal::Environment env = terminal::read_environment();
  if (!terminal::can_position_cursor(env.term)) {
    if (terminal::TerminalDevice::open()) {
      // One line that fits 80 columns with the longest program name and TERM=dumb.
      std::fprintf(stderr, "%s: TERM=%s cannot move the cursor: no screen, keys from stdin\n",
                   program_invocation_short_name, env.term.c_str());
    }
    return nullptr;
  }
  auto host = std::make_unique<TerminalHost>(env);
  if (!host->open(env)) return nullptr;
  return host;
}

}  // namespace pc
