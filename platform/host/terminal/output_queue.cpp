// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/output_queue.cpp: non-blocking sends of the one frame in flight.
#include "platform/host/terminal/output_queue.h"

namespace pc::terminal {

void OutputQueue::push(std::string&& frame) {
  if (broken_) return;
  if (idle()) {
    pending_ = std::move(frame);
    sent_ = 0;
  } else {
    pending_ += frame;  // only the final frame of a run comes here, and it must not be lost
  }
}

bool OutputQueue::pump() {
  while (!broken_ && !idle()) {
    const ssize_t n = writer_(pending_.data() + sent_, pending_.size() - sent_);
    if (n < 0) {
      broken_ = true;
      break;
    }
    if (n == 0) return false;
    sent_ += static_cast<size_t>(n);
  }
  if (idle()) {
    pending_.clear();
    sent_ = 0;
  }
  return idle();
}

}  // namespace pc::terminal
