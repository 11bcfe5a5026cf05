// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/display.cpp: the window's thread: events in, frames out at the display's
// pace, idle in its event wait whenever nothing is due.
#include "platform/host/window/display.h"

#include <cerrno>
#include <future>
#include <string>

#include "platform/host/core/blink.h"
#include "platform/host/core/realtime_clock.h"
#include "platform/host/window/capture_keys.h"
#include "platform/host/window/frame_pacing.h"
#include "platform/host/window/presenter.h"

namespace pc::window {
namespace {

uint64_t monotonic_us() { return RealtimeClock::monotonic_us(); }

// How late after its due time the next frame is looked for: the program's own wake-up jitter.
constexpr uint64_t kLateUs = 1500;

bool alt_enter(const SDL_KeyboardEvent& key) {
  return (key.keysym.mod & KMOD_ALT) != 0 && (key.keysym.scancode == SDL_SCANCODE_RETURN ||
                                              key.keysym.scancode == SDL_SCANCODE_KP_ENTER);
}

// The loop of the window's thread, and what it remembers between events.
class EventLoop {
 public:
  EventLoop(Mailbox& mailbox, Presenter& presenter, EventWait& wait, uint32_t wake_event)
      : mailbox_(mailbox),
        presenter_(presenter),
        wait_(wait),
        wake_event_(wake_event),
        pacer_(presenter.display_refresh_hz()),
        start_us_(monotonic_us()) {}

  void run(const std::atomic<bool>& stop) {
    bool read_first = true;
    while (!stop.load()) {
      SDL_Event event;
      bool got = wait_.next(event, next_timeout_ms(), read_first);
      // The wait has read what the window system had; the rest of SDL's queue is taken without
      // reading the connection again for each. Where all of it was the server's reports on its
      // copies (one a refresh), which are handled without a call into SDL, the next wait need
      // not read first; after a wait without events it reads, as it does after any SDL call
      // (SDL turns a SIGINT into a quit event only at a read).
      read_first = !got;
      while (got) {
        if (event.type != SDL_SYSWMEVENT) read_first = true;
        handle(event);
        got = SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1;
      }
      if (!ended_ && mailbox_.program_ended()) {
        ended_ = true;
        // The picture that stays is the program's last; the title says why the window is still
        // open.
        const std::string title =
            std::string(SDL_GetWindowTitle(presenter_.window())) + " (ended: a key closes)";
        SDL_SetWindowTitle(presenter_.window(), title.c_str());
        read_first = true;
      }
      const uint64_t now = monotonic_us();
      if (mailbox_.take_frame(frame_.serial, frame_)) {
        looking_again_ = true;
        have_frame_ = true;
        blinks_ = picture_blinks(frame_.video);
        dirty_ = true;
      } else if (looking_again_ && now >= next_look_us()) {
        looking_again_ = !mailbox_.stop_looking(frame_.serial);
      }
      if (have_frame_ && blinks_) {
        const BlinkPhase phase = blink_phase((now - start_us_) * 1000, frame_.refresh_period_ns);
        if (phase != shown_phase_) dirty_ = true;
      }
      if (dirty_ && (repair_ || now >= pacer_.next_slot_us()) && !closed_) {
        present(now);
        read_first = true;
      }
    }
  }

 private:
  int next_timeout_ms() const {
    const uint64_t now = monotonic_us();
    uint64_t until = UINT64_MAX;
    if (dirty_) until = repair_ ? now : pacer_.next_slot_us();
    // Frames come at the machine's refresh: the next one is looked for on that timeline, just
    // after it is due, rather than the program waking this thread for each.
    if (looking_again_) until = std::min(until, next_look_us());
    if (have_frame_ && blinks_) {
      const uint64_t blink_us =
          start_us_ +
          next_blink_change_ns((now - start_us_) * 1000, frame_.refresh_period_ns) / 1000;
      until = std::min(until, blink_us);
    }
    if (until == UINT64_MAX) return -1;
    if (until <= now) return 0;
    return static_cast<int>((until - now + 999) / 1000);
  }

  uint64_t next_frame_due_us() const {
    return frame_.published_us + frame_.refresh_period_ns / 1000 + kLateUs;
  }
  // Not before the next present may be: where the machine refreshes faster than the display,
  // the frame that is newest then is shown, in one wake-up.
  uint64_t next_look_us() const { return std::max(next_frame_due_us(), pacer_.next_slot_us()); }

  void present(uint64_t now) {
    dirty_ = repair_ = false;
    pacer_.presented(now);
    if (!have_frame_) {
      presenter_.present_black();
      return;
    }
    shown_phase_ = blink_phase((now - start_us_) * 1000, frame_.refresh_period_ns);
    presenter_.present(frame_.video, shown_phase_);
  }

  void close() {
    if (closed_) return;
    closed_ = true;
    SDL_HideWindow(presenter_.window());
    mailbox_.post_closed();
  }

  void handle(const SDL_Event& event) {
    if (event.type == wake_event_) return;
    switch (event.type) {
      case SDL_QUIT: close(); return;
      case SDL_WINDOWEVENT:
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE: close(); return;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            capture_keys_.reset();
            mailbox_.post_keys(monotonic_us(), keys_.release_all());
            return;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_RESTORED:
            presenter_.window_exposed();
            dirty_ = true;
            return;
          default: return;
        }
      case SDL_SYSWMEVENT:
        // At once, not at the next slot: the window shows wrong pixels.
        if (presenter_.pixels_lost(*event.syswm.msg)) dirty_ = repair_ = true;
        return;
      case SDL_KEYDOWN:
        if (alt_enter(event.key)) {
          if (event.key.repeat == 0) presenter_.toggle_fullscreen();
          return;
        }
        if (ended_) {
          if (event.key.repeat == 0) mailbox_.post_dismissed();
          return;
        }
        break;
      case SDL_KEYUP:
      case SDL_TEXTINPUT:
        if (ended_) return;
        break;
      default: return;
    }
    // The capture keys go to the program's thread as requests, never to the program.
    CaptureKeys::Outcome outcome = capture_keys_.take(event, monotonic_us());
    if (outcome.request) mailbox_.post_capture(*outcome.request);
    for (const CaptureKeys::Stamped& key : outcome.pass)
      mailbox_.post_keys(key.stamp_us, keys_.translate(key.event));
  }

  Mailbox& mailbox_;
  Presenter& presenter_;
  EventWait& wait_;
  uint32_t wake_event_;
  SdlKeyboard keys_;
  CaptureKeys capture_keys_;
  PresentPacer pacer_;
  uint64_t start_us_;
  Frame frame_;
  bool have_frame_ = false;
  bool looking_again_ = false;
  bool blinks_ = false;
  bool dirty_ = false;
  bool repair_ = false;  // present without waiting for the slot
  bool ended_ = false;
  bool closed_ = false;
  BlinkPhase shown_phase_;
};

}  // namespace

Display::Display(Mailbox& mailbox) : mailbox_(mailbox) {}

std::unique_ptr<Display> Display::open(Mailbox& mailbox) {
  auto display = std::make_unique<Display>(mailbox);
  std::promise<bool> opened;
  std::future<bool> result = opened.get_future();
  display->thread_ =
      std::thread([d = display.get(), p = std::move(opened)]() mutable { d->run(p); });
  if (!result.get()) {
    display->thread_.join();
    return nullptr;
  }
  return display;
}

Display::~Display() {
  stop_.store(true);
  wake();
  if (thread_.joinable()) thread_.join();
}

void Display::wake() { wait_.wake(); }

void Display::run(std::promise<bool>& opened) {
  // The window's thread owns video and events; SDL's own SIGINT handler turns a Ctrl-C in the
  // starting terminal into a close of the window.
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    opened.set_value(false);
    return;
  }
  wake_event_ = SDL_RegisterEvents(1);
  std::unique_ptr<Presenter> presenter = Presenter::open(program_invocation_short_name);
  if (!presenter || wake_event_ == static_cast<uint32_t>(-1)) {
    presenter.reset();
    SDL_Quit();
    opened.set_value(false);
    return;
  }
  presenter->present_black();
  wait_.attach(presenter->window(), wake_event_);
  opened.set_value(true);
  EventLoop loop(mailbox_, *presenter, wait_, wake_event_);
  loop.run(stop_);
  presenter.reset();
  SDL_Quit();
}

}  // namespace pc::window
