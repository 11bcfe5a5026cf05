// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/web_host.cpp: the page's side of the real-time loop: sleeps through ASYNCIFY
// (the worker's event loop runs meanwhile), keys delivered at the time the page saw them and
// held back while the BIOS queue is full, the picture handed to the worker's script at each
// refresh of the machine's schedule that changed it, and the sound pushed a little ahead of the
// sound card's need.
#include "platform/host/web/web_host.h"

#include <algorithm>

#include "platform/host/core/blink.h"
#include "platform/host/core/key_events.h"
#include "platform/host/core/key_stamps.h"
#include "platform/host/core/realtime_loop.h"
#include "platform/host/core/sample_pump.h"
#include "platform/host/web/canvas_picture.h"
#include "platform/host/web/gate_screen.h"
#include "platform/host/web/page_calls.h"
#include "platform/host/web/page_input.h"
#include "platform/host/web/web_files.h"
#include "platform/machine/machine.h"

namespace pc::web {
namespace {

constexpr uint64_t kAudioBlock_us = 35'000;  // a wait with sound playing is cut into such steps

}  // namespace

struct WebHost::State final : RealtimeIo {
  PageInput input;
  KeyEvents keys;
  RealtimeLoop loop{*this};
  CanvasPicture canvas;
  PageAudio audio;
  SamplePump sound{audio};
  FileWatch files;
  uint64_t keystrokes = 0;       // delivered to the BIOS queue (or as the break key) so far
  bool waiting_for_key = false;  // inside Host::wait_for_key
  bool waiting_posted = false;
  uint64_t next_refresh_us = 0;
  uint64_t published_generation = 0;
  BlinkPhase published_phase;

  void start(Machine& machine) override;
  bool deliver(Machine& machine, uint64_t upto_us, uint64_t now_us) override;
  void present(Machine& machine, uint64_t now_us) override;
  uint64_t next_due_us(const Machine& machine) const override;
  void wait(Machine& machine, std::optional<uint64_t> timeout_us) override;
  uint64_t run_ahead_us() const override;
};

std::unique_ptr<WebHost> open_web_host() { return std::make_unique<WebHost>(); }

WebHost::WebHost() : state_(std::make_unique<State>()) { attach_input(&state_->input); }

WebHost::~WebHost() { attach_input(nullptr); }

void WebHost::run_gate(std::string_view program) {
  State& s = *state_;
  const VideoState gate = gate_screen(program);
  s.canvas.show(gate, {}, 0);
  while (!s.input.started) {
    sleep(std::nullopt);
    if (s.canvas.resized(gate)) s.canvas.show(gate, {}, 0);
  }
  s.input.keys.clear();  // the key that opened the gate is the page's, not the program's
}

void WebHost::State::start(Machine& machine) {
  machine.mixer().set_free_running(true);
  sound.start(RealtimeClock::monotonic_us());
  next_refresh_us = machine.next_retrace_start_us(machine.now_us());
  published_generation = machine.video_generation() - 1;
  machine.set_trace(&files);
}

// Keys that happened up to machine time upto_us, each at its own time, as the BIOS queue takes
// them.
bool WebHost::State::deliver(Machine& machine, uint64_t upto_us, uint64_t) {
  files.check();
  take_due_keys(input.keys, StampMapping(loop.clock()), upto_us, keys);
  const KeyEvents::Delivered delivered = keys.deliver(machine, upto_us);
  keystrokes += delivered.keystrokes;
  // The page shows what the keyboard holds (and its tests look at it).
  if (delivered.events != 0) {
    post_keyboard(static_cast<int>(input.keyboard.held()), machine.keyboard_port());
  }
  return delivered.keystrokes != 0;
}

// At each refresh of the machine's schedule that has passed, the picture as it stands then,
// when it changed, its blink phase turned over or the canvas was laid out anew; and the sound
// due by now. Nothing is drawn while nobody can see the canvas: the picture as it stands comes
// at the first refresh after.
void WebHost::State::present(Machine& machine, uint64_t now_us) {
  sound.pump(machine.mixer(), RealtimeClock::monotonic_us());
  if (now_us < next_refresh_us) return;
  next_refresh_us = machine.next_retrace_start_us(now_us);
  if (page_hidden()) return;
  const VideoState& video = machine.video();
  const BlinkPhase phase = blink_phase(now_us * 1000, machine.refresh_period_ns());
  const bool blink_turned = phase != published_phase && picture_blinks(video);
  if (machine.video_generation() != published_generation || blink_turned || canvas.resized(video)) {
    published_generation = machine.video_generation();
    published_phase = phase;
    canvas.show(video, phase, machine.now_us());
  }
}

// A changed picture at the next refresh (none while hidden), the cursor's next turn, the next
// block of sound, the next key; with none of them only the page can wake the program.
uint64_t WebHost::State::next_due_us(const Machine& machine) const {
  const uint64_t now = loop.clock().machine_now();
  uint64_t due = UINT64_MAX;
  if (page_hidden()) {
    // Nothing to draw: the page's message that it shows again wakes the program.
  } else if (machine.video_generation() != published_generation ||
             canvas.resized(machine.video())) {
    due = next_refresh_us;
  } else if (picture_blinks(machine.video())) {
    const uint64_t turn_ns = next_blink_change_ns(now * 1000, machine.refresh_period_ns());
    due = std::max(next_refresh_us, (turn_ns + 999) / 1000);
  }
  if (sound.posting()) due = std::min(due, now + kAudioBlock_us);
  due = std::min(due, keys.next_due_us(machine));
  if (!input.keys.empty()) {
    due = std::min(due, StampMapping(loop.clock()).machine_us(input.keys.front().monotonic_us));
  }
  return due;
}

void WebHost::State::wait(Machine&, std::optional<uint64_t> timeout_us) {
  if (waiting_for_key && !waiting_posted) {
    waiting_posted = true;
    post_waiting(true, keystrokes);
  }
  sleep(timeout_us);
}

// A wait that ends before the next refresh need not sleep: nothing of it is shown before that
// refresh, and the sound is rendered ahead of the clock anyway. Saves the worker most of its
// wake-ups in bbsintro's pauses, which would also stand in the way of its draws.
uint64_t WebHost::State::run_ahead_us() const {
  constexpr uint64_t kMargin_us = 100;  // the loop reads the clock again after asking
  const uint64_t now = loop.clock().machine_now();
  return next_refresh_us > now + kMargin_us ? next_refresh_us - now - kMargin_us : 0;
}

void WebHost::advance_to(Machine& machine, uint64_t deadline_us) {
  state_->loop.advance_to(machine, deadline_us);
}

void WebHost::wait_for_key(Machine& machine) {
  State& s = *state_;
  s.waiting_for_key = true;
  s.loop.wait_for_key(machine);
  s.waiting_for_key = false;
  if (s.waiting_posted) {
    s.waiting_posted = false;
    post_waiting(false, s.keystrokes);
  }
}

void WebHost::program_ended(Machine& machine, int status) {
  State& s = *state_;
  s.loop.start(machine);
  s.files.check();
  // The last picture stands, cursor shown, as a screenshot of the end would show it.
  s.canvas.keep(machine.video(), {}, machine.now_us());  // drawn after the run's memory has gone
  s.sound.end();
  post_exit(status);
}

}  // namespace pc::web
