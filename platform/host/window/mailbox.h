// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/mailbox.h: what the program's thread and the window's thread hand each
// other: keys and the window's close one way, pictures and the program's end the other.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

#include "platform/host/core/key_stamps.h"
#include "platform/host/window/sdl_keys.h"
#include "platform/machine/machine.h"

namespace pc::window {

// The capture keys' requests, from the window's thread to the program's.
enum class CaptureRequest { Picture, Video, OplLog };

// A refresh as the machine showed it.
struct Frame {
  VideoState video;
  uint64_t refresh_period_ns = 0;
  uint64_t published_us = 0;  // monotonic time of the hand-over
  uint64_t serial = 0;        // bumped for each new frame
};

class Mailbox {
 public:
  using Clock = std::chrono::steady_clock;

  // ---- the window's thread
  void post_keys(uint64_t monotonic_us, std::vector<KeyChange> changes);
  void post_closed();
  void post_dismissed();  // a key or a close after the program's end
  // The newest frame, if it is newer than have_serial; false otherwise. After a new frame the
  // window's thread looks again by itself about a refresh after it was handed over, until
  // stop_looking.
  bool take_frame(uint64_t have_serial, Frame& out);
  // No frame came when the next was due: the next publish wakes the window's thread. False
  // when one newer than have_serial has come after all.
  bool stop_looking(uint64_t have_serial);
  bool program_ended() const;
  void post_capture(CaptureRequest request);

  // ---- the program's thread
  // Keys that happened up to monotonic_us, oldest first; moved out.
  std::deque<TimedKey> take_keys(uint64_t monotonic_us);
  std::vector<CaptureRequest> take_captures();
  bool closed() const;
  // Waits until wake_at, or until a key or a close arrives (true then).
  bool wait_until(Clock::time_point wake_at);
  void wait_for_input();
  // Stores the frame; returns true when the window's thread has to be woken to show it (it is
  // not looking again by itself).
  bool publish(const VideoState& video, uint64_t refresh_period_ns);
  void post_program_end();
  // Blocks until post_dismissed or post_closed.
  void wait_dismissed();

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TimedKey> keys_;
  std::vector<CaptureRequest> captures_;
  bool closed_ = false;
  bool ended_ = false;
  bool dismissed_ = false;
  Frame frame_;
  bool window_looks_again_ = false;
};

}  // namespace pc::window
