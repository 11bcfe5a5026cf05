// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/output_queue.h: frames on their way to a terminal that may be slower
// than the program. One frame at a time: while it is still going out, newer frames are dropped
// (the renderer diffs against what was sent, so the next one sent brings the latest state).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <string>

namespace pc::terminal {

class OutputQueue {
 public:
  // Writes what it can without blocking: bytes taken, 0 when none could be (EAGAIN), -1 when the
  // terminal is gone.
  using Writer = std::function<ssize_t(const char* data, size_t size)>;

  explicit OutputQueue(Writer writer) : writer_(std::move(writer)) {}

  bool idle() const { return sent_ == pending_.size(); }
  size_t pending() const { return pending_.size() - sent_; }
  bool broken() const { return broken_; }

  // Takes a frame; only while idle (a caller with a busy queue drops its frame instead).
  void push(std::string&& frame);
  // Sends what the terminal takes now; true when all is out.
  bool pump();

 private:
  Writer writer_;
  std::string pending_;
  size_t sent_ = 0;
  bool broken_ = false;
};

}  // namespace pc::terminal
