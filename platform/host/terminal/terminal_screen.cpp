// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminal_screen.cpp: detection, frame pacing and the way out.
#include "platform/host/terminal/terminal_screen.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/core/realtime_clock.h"
#include "platform/machine/machine.h"

namespace pc::terminal {
namespace {

// Kitty keyboard flags: disambiguate, report releases, alternate keys, all keys as escapes
// (so lone modifiers arrive), associated text.
constexpr const char* kKittyPush = "\x1b[>31u";
constexpr const char* kKittyPop = "\x1b[<u";

// Writes queries and gathers the answers until their DA1, as long as the link takes, within the
// limit.
void gather(TerminalDevice& device, const std::string& queries, InputFeed& feed, Probe& probe) {
  device.write_all(queries, kReplyLimit_ms);
  const uint64_t end = RealtimeClock::monotonic_us() + kReplyLimit_ms * 1000ULL;
  while (!probe.finished) {
    const uint64_t now = RealtimeClock::monotonic_us();
    if (now >= end) break;
    pollfd p{device.fd(), POLLIN, 0};
    const int n = ::poll(&p, 1, static_cast<int>((end - now + 999) / 1000));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !(p.revents & POLLIN)) break;
    uint8_t bytes[512];
    const ssize_t got = ::read(device.fd(), bytes, sizeof bytes);
    if (got <= 0) break;
    feed.push(bytes, static_cast<size_t>(got), 0);  // keys typed now are there from the start
  }
}

Probe run_probe(TerminalDevice& device, const Environment& env, InputFeed& feed) {
  Probe probe;
  feed.on_reply([&probe](std::string_view bytes) { probe.take(parse_reply(bytes)); });
  for (std::string q = next_queries(env, probe); !q.empty(); q = next_queries(env, probe))
    gather(device, q, feed, probe);
  feed.on_reply(nullptr);  // late answers are dropped, never keys
  return probe;
}

}  // namespace

std::unique_ptr<TerminalScreen> TerminalScreen::open(const Environment& env, InputFeed& feed) {
  auto device = TerminalDevice::open();
  if (!device || !device->enter_raw()) return nullptr;
  device->set_restore("\x18\x1b[m", "\x18\x1b[m");
  const Probe probe = run_probe(*device, env, feed);
  const Capabilities caps = decide(env, probe);
  feed.set_terminal_releases(caps.kitty);
  feed.set_charset(caps.input);
  std::unique_ptr<TerminalScreen> screen(new TerminalScreen(std::move(device), caps, feed));
  feed.on_stop_key([device = screen->device_.get()] { device->request_stop(); });
  screen->take_over();
  return screen;
}

TerminalScreen::TerminalScreen(std::unique_ptr<TerminalDevice> device, const Capabilities& caps,
                               InputFeed& feed)
    : device_(std::move(device)),
      caps_(caps),
      feed_(feed),
      renderer_(RenderOptions{caps.colour, caps.output, caps.sync, true, caps.scroll_up_down,
                              caps.standing_colour, caps.ask_resize, caps.cursor_style,
                              caps.cursor_style_back}),
      pacer_([fd = device_->fd()](const char* data, size_t size) -> ssize_t {
        const ssize_t n = ::write(fd, data, size);
        if (n >= 0) return n;
        return (errno == EAGAIN || errno == EINTR) ? 0 : -1;
      }) {
  renderer_.set_user_palette(caps.user_palette);
}

TerminalScreen::~TerminalScreen() {
  feed_.on_stop_key(nullptr);
  if (!finished_) device_->leave();
}

// What start-up sets, again after each stop: the keyboard protocol (sent ahead of the next frame,
// in the same stream), a renderer that believes nothing about the terminal, the size.
void TerminalScreen::take_over() {
  if (caps_.kitty) setup_ = kKittyPush;
  renderer_.forget_terminal();
  int cols = 80, rows = 25;
  device_->size(cols, rows);
  renderer_.resize(cols, rows);
  update_restore();
}

void TerminalScreen::send_setup(std::string& out) {
  if (setup_.empty()) return;
  out += setup_;
  setup_.clear();
  kitty_pushed_ = caps_.kitty;
}

std::string TerminalScreen::restore_bytes(bool repaint) const {
  std::string bytes = renderer_.restore_sequence(repaint);
  if (kitty_pushed_) bytes += kKittyPop;
  return bytes;
}

// A signal leaves no time to render: its bytes repaint the last frame in colours of its own where
// a normal end would have.
void TerminalScreen::update_restore() {
  device_->set_restore(restore_bytes(false), restore_bytes(true));
}

// The next frame, with the restore bytes that hold once it is out made ready before any of it is
// sent: a signal that ends the process while the frame goes out puts back what it changes (the
// palette, the keyboard mode pushed ahead of it).
void TerminalScreen::draw(Machine& machine, std::string& out) {
  send_setup(out);
  renderer_.render(machine.video(), out);
  presented_generation_ = machine.video_generation();
  update_restore();
}

void TerminalScreen::present(Machine& machine) {
  pacer_.offer([&](std::string& out) { draw(machine, out); });
}

void TerminalScreen::refresh(Machine& machine, uint64_t now_us) {
  if (machine.next_retrace_start_us(last_look_us_) > now_us) return;
  last_look_us_ = now_us;
  if (machine.video_generation() == presented_generation_ && !pacer_.dropped()) return;
  present(machine);
}

uint64_t TerminalScreen::next_refresh_us(const Machine& machine) const {
  if (machine.video_generation() == presented_generation_ && !pacer_.dropped()) return UINT64_MAX;
  if (pacer_.dropped() && pacer_.busy()) return UINT64_MAX;  // the terminal's readiness wakes us
  return machine.next_retrace_start_us(last_look_us_);
}

void TerminalScreen::writable(Machine& machine) {
  pacer_.writable([&](std::string& out) { draw(machine, out); });
}

void TerminalScreen::woken(Machine& machine) {
  int why = device_->take_wakeups();
  if (why & TerminalDevice::kStopAsked) {
    hand_back(machine, true);
    kitty_pushed_ = false;
    update_restore();  // the keyboard mode is popped already
    device_->stop_here();
    why |= device_->take_wakeups();
  }
  if (why == 0) return;
  if (why & TerminalDevice::kResumed) {
    feed_.release_held(machine.now_us());
    take_over();
  } else {
    int cols = 80, rows = 25;
    device_->size(cols, rows);
    renderer_.resize(cols, rows);
  }
  present(machine);
}

// The last picture, all of it sent, repainted in colours of its own where it leans on the
// palette that is about to be given back; with restore, the restore bytes after it in the same
// stream, so that nothing of a frame still on its way can come after them.
void TerminalScreen::hand_back(Machine& machine, bool restore) {
  pacer_.finish(
      [&](std::string& out) {
        // The restore that draw() makes ready repaints too: it holds until the repaint is out.
        draw(machine, out);
        if (caps_.colour == ColourMode::Palette)
          renderer_.repaint_in(caps_.standing_colour, machine.video(), out);
        if (restore) out += restore_bytes();
      },
      [&] {
        pollfd p{device_->fd(), POLLOUT, 0};
        ::poll(&p, 1, 20);
      },
      100);
  update_restore();
}

void TerminalScreen::hang_up() {
  if (finished_) return;
  device_->hang_up();
  finished_ = true;
}

void TerminalScreen::finish(Machine& machine) {
  if (finished_) return;
  hand_back(machine, false);
  device_->leave();
  finished_ = true;
}

}  // namespace pc::terminal
