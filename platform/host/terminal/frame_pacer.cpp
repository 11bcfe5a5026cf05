// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/frame_pacer.cpp: the drop-don't-queue rule.
#include "platform/host/terminal/frame_pacer.h"

namespace pc::terminal {

// Draws a frame only when the queue has drained, and otherwise just notes the loss, so that
// writable() can draw the newest state later and finish() can push the last one regardless.
bool FramePacer::offer(const Render& render) {
  if (busy() && !queue_.pump()) {
    dropped_ = true;
    return false;
  }
  std::string frame;
  render(frame);
  // Cleared even when the render comes out empty: that pushes nothing but still counts as drawn.
  dropped_ = false;
  if (!frame.empty()) {
    queue_.push(std::move(frame));
    queue_.pump();
  }
  return true;
}

void FramePacer::writable(const Render& render) {
  if (queue_.pump() && dropped_) offer(render);
}

void FramePacer::finish(const Render& render, const std::function<void()>& wait, int max_waits) {
  std::string frame;
  render(frame);
  queue_.push(std::move(frame));
  dropped_ = false;
  for (int i = 0; !queue_.pump() && !queue_.broken() && i < max_waits; ++i) wait();
}

}  // namespace pc::terminal
