// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/event_wait.h: the window's thread's wait for its next event: one from the
// window system, or a wake-up from another thread.
#pragma once

#include <SDL.h>

#include <atomic>
#include <cstdint>

namespace pc::window {

// On X11 the wake-up is an eventfd polled beside the X connection, and no other thread touches
// SDL. SDL's own wake-up of a waiting thread (what SDL_PushEvent does) is a message to the window
// sent over a second X connection: it can reach the server after the window's thread has
// destroyed the window, and the BadWindow error comes back when SDL closes that connection, where
// Xlib's default handler ends the process with status 1. Elsewhere (Wayland, where SDL's wake-up
// names no window) SDL's own wait and wake-up are used.
class EventWait {
 public:
  EventWait();
  ~EventWait();
  EventWait(const EventWait&) = delete;
  EventWait& operator=(const EventWait&) = delete;

  // From the window's thread, once the window is open and before any wake().
  void attach(SDL_Window* window, uint32_t wake_event);
  // The next event, waiting up to timeout_ms for it (< 0: no limit); false when none came (a
  // wake-up, the timeout). read_first false: since the read that gave the last events, this
  // thread has neither called into SDL nor handled an event that does, so the connection holds
  // nothing already read: the wait begins without reading it again.
  bool next(SDL_Event& event, int timeout_ms, bool read_first = true);
  // Any thread.
  void wake();

 private:
  int wake_fd_ = -1;
  int x_fd_ = -1;
  std::atomic<uint32_t> wake_event_{
      0};  // SDL's event for the wake-up where the eventfd is not polled
};

}  // namespace pc::window
