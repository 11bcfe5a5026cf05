// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/headless/headless_host.h: the host of tests and headless-run: a virtual clock that
// jumps, keys from a script at their virtual times, screen captures at given times, no real time at
// all.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/headless/key_script.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace pc {

class HeadlessHost : public Host {
 public:
  static constexpr int kTypeAhead = 15;  // the PC BIOS's keyboard buffer
  static constexpr int kStatusTimeLimit = 124;
  static constexpr int kStatusKeysExhausted = 125;

  // Why a run ended.
  enum class End { NotYet, Program, TimeLimit, KeysExhausted };

  // A picture taken at a virtual time (or at the end of the run).
  struct Capture {
    uint64_t requested_us = 0;
    uint64_t taken_us = 0;
    VideoState video;
  };

  HeadlessHost();

  // ---- set-up, before Machine::run
  // Keys go down in script order, each at its time, but never more than kTypeAhead keystrokes
  // beyond what the program is known to have read: the next waits until the BIOS queue has been
  // seen empty, so a long script typed ahead is never lost to the queue's bound. Each key comes
  // up (break codes to port 0x60) kKeyHold_us after it went down.
  void add_keys(const std::vector<ScriptKey>& keys);
  // The screen as it stands when the clock is about to pass time_us; returns the capture's index.
  size_t add_shot(uint64_t time_us);
  // The run stops at this machine time with status 124 (a message to the message sink).
  void set_time_limit_us(uint64_t limit_us);
  // Clocks the machine's mixer into this buffer (44100 Hz mono) at every advance and at the end.
  void capture_audio(std::vector<int16_t>* samples);
  // Called at every refresh (the start of each vertical retrace) that the clock passes, with the
  // machine as it stands then: for recordings of a run. Unset, refreshes cost nothing.
  void set_frame_sink(std::function<void(const Machine&, uint64_t t_us)> sink);
  // Where the messages about an early end go (standard error by default).
  void set_message_sink(std::function<void(const std::string&)> sink);

  // ---- results
  const std::vector<Capture>& captures() const { return captures_; }
  const Capture& end_capture() const { return end_capture_; }
  End end() const { return end_; }
  uint64_t end_time_us() const { return end_time_us_; }
  size_t keys_left() const { return pending_.size(); }

  // ---- Host
  void advance_to(Machine& machine, uint64_t deadline_us) override;
  void wait_for_key(Machine& machine) override;
  void program_ended(Machine& machine, int status) override;

 private:
  struct Release {
    uint64_t time_us = 0;
    PcKey key;
  };
  struct ShotRequest {
    uint64_t time_us = 0;
    size_t index = 0;
  };

  // Delivers every key event due by until_us and takes every shot due before it, in time order.
  void run_until(Machine& machine, uint64_t until_us);
  bool next_press_can_go(const Machine& machine);
  void press(Machine& machine, const ScriptKey& key);
  void move_clock(Machine& machine, uint64_t t_us);
  void clock_audio(Machine& machine);
  [[noreturn]] void stop(Machine& machine, End why, const std::string& message);

  std::deque<ScriptKey> pending_;
  std::deque<Release> releases_;
  int unread_bound_ = 0;            // keystrokes given since the queue was last seen empty
  std::vector<ShotRequest> shots_;  // sorted by time once the run starts
  bool shots_sorted_ = false;
  size_t next_shot_ = 0;
  std::vector<Capture> captures_;
  Capture end_capture_;
  uint64_t limit_us_ = UINT64_MAX;
  std::vector<int16_t>* audio_ = nullptr;
  std::function<void(const std::string&)> message_;
  std::function<void(const Machine&, uint64_t)> frame_sink_;
  uint64_t last_frame_us_ = 0;
  End end_ = End::NotYet;
  uint64_t end_time_us_ = 0;
};

}  // namespace pc
