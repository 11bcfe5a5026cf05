// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/window_host.cpp: the window's side of the real-time loop: keys delivered
// at the time they happened, the picture handed over at each refresh of the machine's own
// schedule, and the end held until the user has seen it.
#include "platform/host/window/window_host.h"

#include <errno.h>

#include <algorithm>
#include <cstdlib>

#include "platform/host/core/key_events.h"
#include "platform/host/core/key_stamps.h"
#include "platform/host/core/realtime_loop.h"
#include "platform/host/window/audio_out.h"
#include "platform/host/window/display.h"
#include "platform/host/window/mailbox.h"
#include "platform/host/window/session_bus.h"
#include "platform/host/window/window_capture.h"
#include "platform/machine/machine.h"
#include "platform/sound/mixer.h"

namespace pc {
namespace {

using window::Mailbox;

class WindowHost final : public Host, private RealtimeIo {
 public:
  bool open() {
    display_ = window::Display::open(mailbox_);
    return display_ != nullptr;
  }

  ~WindowHost() override {
    audio_.close();
    display_.reset();
  }

  void advance_to(Machine& machine, uint64_t deadline_us) override {
    loop_.advance_to(machine, deadline_us);
  }
  void wait_for_key(Machine& machine) override { loop_.wait_for_key(machine); }

  // The picture stays until the user has seen it, unless the user ended the run (a close, the
  // break key).
  void program_ended(Machine& machine, int status) override {
    loop_.start(machine);
    publish(machine);
    capture_.finish(machine);
    audio_.close();
    if (mailbox_.closed() || status == kBreakStatus) return;
    mailbox_.post_program_end();
    display_->wake();
    mailbox_.wait_dismissed();
  }

 private:
  // ---- RealtimeIo
  void start(Machine& machine) override {
    machine.mixer().set_free_running(true);
    audio_.open(machine.mixer());
    next_refresh_us_ = machine.next_retrace_start_us(machine.now_us());
  }

  // Keys that happened up to machine time upto_us, each at its own time. They leave the mailbox
  // at once (so that its wait sleeps) and wait here while the BIOS queue is full.
  bool deliver(Machine& machine, uint64_t upto_us, uint64_t) override {
    const StampMapping mapping(loop_.clock());
    if (const std::optional<uint64_t> stamp = mapping.latest_stamp_due_by(upto_us)) {
      for (const TimedKey& key : mailbox_.take_keys(*stamp)) {
        keys_.append(mapping.event(key, upto_us));
      }
    }
    for (const window::CaptureRequest request : mailbox_.take_captures())
      capture_.request(request, machine);
    const bool keystroke = keys_.deliver(machine, upto_us).keystrokes != 0;
    if (mailbox_.closed()) machine.end_run(kBreakStatus);  // as the break key does
    return keystroke;
  }

  // At each refresh of the machine's schedule that has passed, the picture as it stands then.
  void present(Machine& machine, uint64_t now_us) override {
    if (now_us < next_refresh_us_) return;
    capture_.refresh(machine, next_refresh_us_);
    if (machine.video_generation() != published_generation_) publish(machine);
    next_refresh_us_ = machine.next_retrace_start_us(now_us);
  }

  uint64_t next_due_us(const Machine& machine) const override {
    return std::min(keys_.next_due_us(machine), machine.video_generation() != published_generation_
                                                    ? next_refresh_us_
                                                    : UINT64_MAX);
  }

  // A wait that ends before the next refresh need not sleep: nothing of it is shown before that
  // refresh, and a change of the sound takes effect at the audio thread's next block anyway.
  // Saves the wake-ups of bbsintro's pauses between two refreshes; a wait that reaches the
  // refresh sleeps, so that each picture handed over is the machine's at its refresh.
  uint64_t run_ahead_us() const override {
    constexpr uint64_t kMargin_us = 100;  // the loop reads the clock again after asking
    const uint64_t now = loop_.clock().machine_now();
    return next_refresh_us_ > now + kMargin_us ? next_refresh_us_ - now - kMargin_us : 0;
  }

  // Sleeps, or less when input comes first.
  void wait(Machine&, std::optional<uint64_t> timeout_us) override {
    if (!timeout_us) {
      mailbox_.wait_for_input();
    } else if (*timeout_us > 0) {
      mailbox_.wait_until(Mailbox::Clock::now() + std::chrono::microseconds(*timeout_us));
    }
  }

  void publish(Machine& machine) {
    published_generation_ = machine.video_generation();
    if (mailbox_.publish(machine.video(), machine.refresh_period_ns())) display_->wake();
  }

  Mailbox mailbox_;
  window::WindowCapture capture_{program_invocation_short_name};
  KeyEvents keys_;
  std::unique_ptr<window::Display> display_;
  window::AudioOut audio_;
  RealtimeLoop loop_{*this};
  uint64_t next_refresh_us_ = 0;
  uint64_t published_generation_ = 0;
};

bool display_named() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x != nullptr && *x != 0) || (wayland != nullptr && *wayland != 0);
}

}  // namespace

std::unique_ptr<Host> open_window_host() {
  if (!display_named()) return nullptr;
  window::keep_session_bus_from_autolaunching();
  auto host = std::make_unique<WindowHost>();
  if (!host->open()) return nullptr;
  return host;
}

}  // namespace pc
