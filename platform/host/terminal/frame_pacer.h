// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/frame_pacer.h: frames for a terminal that may be slower than the
// program. A frame is drawn only when the last one is out; one that falls due meanwhile is
// dropped, and as soon as the terminal has taken the last, the newest state is drawn. Never a
// queue of old frames, and the last state always arrives.
#pragma once

#include <functional>
#include <string>

#include "platform/host/terminal/output_queue.h"

namespace pc::terminal {

class FramePacer {
 public:
  using Render = std::function<void(std::string& out)>;

  explicit FramePacer(OutputQueue::Writer writer) : queue_(std::move(writer)) {}

  // A frame falls due. True when it was drawn (and is on its way), false when dropped.
  bool offer(const Render& render);
  // The terminal can take more: sends on, and draws the newest state if a frame was dropped.
  void writable(const Render& render);
  // The end: the last state drawn even behind a busy queue, then everything sent, calling
  // wait() between attempts up to max_waits times.
  void finish(const Render& render, const std::function<void()>& wait, int max_waits);

  bool busy() const { return !queue_.idle(); }
  bool dropped() const { return dropped_; }
  bool broken() const { return queue_.broken(); }

 private:
  OutputQueue queue_;
  bool dropped_ = false;
};

}  // namespace pc::terminal
