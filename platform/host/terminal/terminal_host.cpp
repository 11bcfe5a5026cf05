// platform/host/terminal/terminal_host.cpp: deadlines slept in real time, refreshes presented on
// the machine's schedule, keys read meanwhile.
#include "platform/host/terminal/terminal_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "platform/host/terminal/input_feed.h"
#include "platform/host/realtime/realtime_clock.h"
#include "platform/host/terminal/terminal_screen.h"
#include "platform/host/terminal/terminfo.h"
#include "platform/machine.h"
#include "platform/mixer.h"

namespace pc {
namespace {

using terminal::InputFeed;
using terminal::TerminalScreen;

class TerminalHost final : public Host {
 public:
  explicit TerminalHost(const terminal::Environment& env)
      : feed_(terminal::decide(env, {}).input, false) {}

  bool open(const terminal::Environment& env) {
    screen_ = TerminalScreen::open(env, feed_);
    return screen_ != nullptr;
  }

  void advance_to(Machine& machine, uint64_t deadline_us) override {
    start(machine);
    clock_.limit_lag(deadline_us);
    if (can_run_ahead(machine, deadline_us)) {
      machine.set_clock_us(deadline_us);
      return;
    }
    for (;;) {
      const uint64_t now = clock_.machine_now();
      feed_.expire(now);
      feed_.deliver(machine, std::min(now, deadline_us));
      screen_->refresh(machine, now);
      if (now >= deadline_us) break;
      wait(machine, std::min({deadline_us, feed_.next_event_us(), feed_.next_expiry_us(),
                              screen_->next_refresh_us(machine)}));
    }
    if (machine.now_us() < deadline_us) machine.set_clock_us(deadline_us);
  }

  void wait_for_key(Machine& machine) override {
    start(machine);
    for (;;) {
      const uint64_t now = std::max(clock_.machine_now(), machine.now_us());
      feed_.expire(now);
      const bool key = feed_.deliver(machine, now);
      screen_->refresh(machine, now);
      if (key || machine.key_waiting()) return;
      wait(machine, std::min({feed_.next_event_us(), feed_.next_expiry_us(),
                              screen_->next_refresh_us(machine)}));
    }
  }

  void program_ended(Machine& machine, int) override { screen_->finish(machine); }

 private:
  // A short wait before anything is due in real time (a refresh to show, a key event, an Esc
  // timeout) need not sleep: nothing of it can be seen. The program runs up to kRunAhead_us
  // ahead of the wall clock, and the next wait with something due sleeps until it on time.
  // Saves the wake-ups of bbsintro's microsecond pauses between two refreshes.
  bool can_run_ahead(Machine& machine, uint64_t deadline_us) {
    static constexpr uint64_t kRunAhead_us = 20'000;
    const uint64_t now = clock_.machine_now();
    if (deadline_us <= now || deadline_us - now > kRunAhead_us) return false;
    if (screen_->output_pending()) return false;
    return std::min({feed_.next_event_us(), feed_.next_expiry_us(), screen_->next_refresh_us(machine)}) > deadline_us;
  }

  void start(Machine& machine) {
    if (clock_.started()) return;
    clock_.start(machine.now_us());
    // No sound device here: the mixer runs free and nobody asks it for samples.
    machine.mixer().set_free_running(true);
  }

  // Sleeps until machine time until_us (UINT64_MAX: until something happens), handling input,
  // room for output and wake-ups that come first.
  void wait(Machine& machine, uint64_t until_us) {
    const uint64_t now = clock_.machine_now();
    timespec limit{};
    timespec* timeout = nullptr;
    if (until_us != UINT64_MAX) {
      const uint64_t us = until_us > now ? until_us - now : 0;
      limit.tv_sec = static_cast<time_t>(us / 1'000'000);
      limit.tv_nsec = static_cast<long>(us % 1'000'000) * 1000;
      timeout = &limit;
    }
    pollfd fds[2] = {{screen_->fd(), 0, 0}, {screen_->wake_fd(), POLLIN, 0}};
    if (!input_gone_) fds[0].events |= POLLIN;
    if (screen_->output_pending()) fds[0].events |= POLLOUT;
    if (fds[0].events == 0) fds[0].fd = -1;
    const int n = ::ppoll(fds, 2, timeout, nullptr);
    if (n <= 0) return;  // time is up, or a signal: the caller looks at the clock again
    if (fds[0].revents & POLLIN) read_input();
    if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) input_gone_ = true;
    if (fds[0].revents & POLLOUT) screen_->writable(machine);
    if (fds[1].revents & POLLIN) screen_->woken(machine);
  }

  void read_input() {
    uint8_t bytes[1024];
    const ssize_t n = ::read(screen_->fd(), bytes, sizeof bytes);
    if (n > 0) {
      feed_.push(bytes, static_cast<size_t>(n), clock_.machine_now());
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      input_gone_ = true;  // the terminal hung up
    }
  }

  InputFeed feed_;
  std::unique_ptr<TerminalScreen> screen_;
  RealtimeClock clock_;
  bool input_gone_ = false;
};

}  // namespace

std::unique_ptr<Host> open_terminal_host() {
  const terminal::Environment env = terminal::read_environment();
  if (!terminal::can_position_cursor(env.term)) {
    if (terminal::TerminalDevice::open()) {
      std::fprintf(stderr, "%s: TERM=%s cannot move the cursor: no screen, keys from standard input\n",
                   program_invocation_short_name, env.term.c_str());
    }
    return nullptr;
  }
  auto host = std::make_unique<TerminalHost>(env);
  if (!host->open(env)) return nullptr;
  return host;
}

}  // namespace pc
