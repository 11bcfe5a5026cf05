// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/event_wait.cpp: poll of the X connection and an eventfd; SDL's wait
// elsewhere.
#include "platform/host/window/event_wait.h"

#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace pc::window {

EventWait::EventWait() : wake_fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

EventWait::~EventWait() {
  if (wake_fd_ >= 0) ::close(wake_fd_);
}

void EventWait::attach(SDL_Window* window, uint32_t wake_event) {
  wake_event_.store(wake_event);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (wake_fd_ >= 0 && SDL_GetWindowWMInfo(window, &info) == SDL_TRUE &&
      info.subsystem == SDL_SYSWM_X11) {
    x_fd_ = ConnectionNumber(info.info.x11.display);
  }
}

bool EventWait::next(SDL_Event& event, int timeout_ms, bool read_first) {
  if (x_fd_ < 0)
    return timeout_ms < 0 ? SDL_WaitEvent(&event) == 1
                          : SDL_WaitEventTimeout(&event, timeout_ms) == 1;
  // Polling for an event flushes the connection and reads all it holds, so that whatever the
  // server sends after it makes the socket readable.
  if (read_first && SDL_PollEvent(&event) == 1) return true;
  pollfd fds[2] = {{x_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  const int ready = ::poll(fds, 2, timeout_ms);
  if (ready > 0 && (fds[1].revents & POLLIN) != 0) {
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t taken = ::read(wake_fd_, &count, sizeof count);
  }
  // Nothing came from the server (the timeout, a wake-up): the read before the poll took all
  // there was, and another would only cost its system calls. A signal (SDL turns SIGINT into a
  // quit at its next read) and anything on the connection are read at once.
  if (ready >= 0 && fds[0].revents == 0) return false;
  return SDL_PollEvent(&event) == 1;
}

void EventWait::wake() {
  if (x_fd_ >= 0) {
    const uint64_t one = 1;
    // It fails only with the counter full, when a wake-up is pending anyway.
    [[maybe_unused]] const ssize_t written = ::write(wake_fd_, &one, sizeof one);
    return;
  }
  SDL_Event event{};
  event.type = wake_event_.load();
  if (event.type != 0) SDL_PushEvent(&event);
}

}  // namespace pc::window
