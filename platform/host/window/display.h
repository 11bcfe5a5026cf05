// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/display.h: the window's own thread: the SDL window and renderer, the
// events read from it, and the frames the program hands over, shown at the display's refresh.
#pragma once

#include <atomic>
#include <future>
#include <memory>
#include <thread>

#include "platform/host/window/event_wait.h"
#include "platform/host/window/mailbox.h"

namespace pc::window {

class Display {
 public:
  // Opens the window on a thread of its own; nothing when no display or window can be had.
  static std::unique_ptr<Display> open(Mailbox& mailbox);
  ~Display();  // closes the window and ends the thread
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;

  // Tells the window's thread that the mailbox holds something for it (any thread).
  void wake();

  explicit Display(Mailbox& mailbox);  // for open()

 private:
  struct Window;
  void run(std::promise<bool>& opened);

  Mailbox& mailbox_;
  std::atomic<bool> stop_{false};
  uint32_t wake_event_ = 0;
  EventWait wait_;
  std::thread thread_;
};

}  // namespace pc::window
