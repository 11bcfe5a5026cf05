// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/mailbox.cpp: the hand-over between the program's and the window's threads.
#include "platform/host/window/mailbox.h"

namespace pc::window {

// Hands everything between the two threads under one mutex. What the window's thread posts is
// followed by a notify, and the program's thread sleeps until a wait's predicate holds, then
// drains the queues. Pictures go the other way through a single slot: publish() overwrites it and
// bumps the serial, by which take_frame() knows a new one. publish() notifies nobody; its result
// tells the caller whether to wake the window's thread.
void Mailbox::post_keys(uint64_t monotonic_us, std::vector<KeyChange> changes) {
  if (changes.empty()) return;
  {
    std::lock_guard lock(mutex_);
    for (const KeyChange& c : changes) keys_.push_back(TimedKey{monotonic_us, c});
  }
  changed_.notify_all();
}

void Mailbox::post_capture(CaptureRequest request) {
  {
    std::lock_guard lock(mutex_);
    captures_.push_back(request);
  }
  changed_.notify_all();
}

std::vector<CaptureRequest> Mailbox::take_captures() {
  std::lock_guard lock(mutex_);
  std::vector<CaptureRequest> taken;
  taken.swap(captures_);
  return taken;
}

void Mailbox::post_closed() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  changed_.notify_all();
}

void Mailbox::post_dismissed() {
  {
    std::lock_guard lock(mutex_);
    dismissed_ = true;
  }
  changed_.notify_all();
}

bool Mailbox::take_frame(uint64_t have_serial, Frame& out) {
  std::lock_guard lock(mutex_);
  if (frame_.serial == have_serial) return false;
  window_looks_again_ = true;
  out = frame_;
  return true;
}

bool Mailbox::stop_looking(uint64_t have_serial) {
  std::lock_guard lock(mutex_);
  // Serial and flag are handled under one lock, so a publish falls either before this, and the
  // window keeps looking, or after it, and publish() returns true.
  if (frame_.serial != have_serial) return false;
  window_looks_again_ = false;
  return true;
}

bool Mailbox::program_ended() const {
  std::lock_guard lock(mutex_);
  return ended_;
}

std::deque<TimedKey> Mailbox::take_keys(uint64_t monotonic_us) {
  std::lock_guard lock(mutex_);
  std::deque<TimedKey> due;
  // Stops at the first later stamp: with 100, 250 and 400 queued, a limit of 250 takes two and
  // leaves 400.
  while (!keys_.empty() && keys_.front().monotonic_us <= monotonic_us) {
    due.push_back(std::move(keys_.front()));
    keys_.pop_front();
  }
  return due;
}

bool Mailbox::closed() const {
  std::lock_guard lock(mutex_);
  return closed_;
}

bool Mailbox::wait_until(Clock::time_point wake_at) {
  std::unique_lock lock(mutex_);
  // Keys still queued, or a close, which is never cleared, end the wait at once.
  return changed_.wait_until(lock, wake_at,
                             [this] { return !keys_.empty() || !captures_.empty() || closed_; });
}

void Mailbox::wait_for_input() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !keys_.empty() || !captures_.empty() || closed_; });
}

bool Mailbox::publish(const VideoState& video, uint64_t refresh_period_ns) {
  std::lock_guard lock(mutex_);
  frame_.video = video;
  frame_.refresh_period_ns = refresh_period_ns;
  frame_.published_us = static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch())
          .count());
  ++frame_.serial;
  return !window_looks_again_;
}

void Mailbox::post_program_end() {
  {
    std::lock_guard lock(mutex_);
    ended_ = true;
  }
  changed_.notify_all();
}

void Mailbox::wait_dismissed() {
  std::unique_lock lock(mutex_);
  // closed_ counts too, so a window closed earlier does not leave this blocked.
  changed_.wait(lock, [this] { return dismissed_ || closed_; });
}

}  // namespace pc::window
