// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/headless/headless_host.cpp: the jumping clock, the key timeline and the capture
// points.
#include "platform/host/headless/headless_host.h"

#include <algorithm>
#include <cstdio>

#include "platform/machine/pc.h"
#include "platform/sound/mixer.h"

namespace pc {

// Runs a program on virtual time: instead of sleeping, the clock jumps to the next key, refresh or
// shot. Both advance_to and wait_for_key hand a target time to run_until, which picks the earliest
// due item, moves the clock there, carries it out and looks again. A press queues its own release
// for later. An early end goes through stop, which records the reason before ending the run so
// that program_ended keeps it; program_ended then fills in the shots still outstanding.
HeadlessHost::HeadlessHost()
    : message_([](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }) {}

void HeadlessHost::add_keys(const std::vector<ScriptKey>& keys) {
  pending_.insert(pending_.end(), keys.begin(), keys.end());
}

size_t HeadlessHost::add_shot(uint64_t time_us) {
  // The index points into captures_, which stays in request order while shots_ is sorted by time.
  const size_t index = captures_.size();
  captures_.push_back({time_us, 0, {}});
  shots_.push_back({time_us, index});
  shots_sorted_ = false;
  return index;
}

void HeadlessHost::set_time_limit_us(uint64_t limit_us) { limit_us_ = limit_us; }

void HeadlessHost::capture_audio(std::vector<int16_t>* samples) { audio_ = samples; }

void HeadlessHost::set_frame_sink(std::function<void(const Machine&, uint64_t t_us)> sink) {
  frame_sink_ = std::move(sink);
}

void HeadlessHost::set_message_sink(std::function<void(const std::string&)> sink) {
  message_ = std::move(sink);
}

void HeadlessHost::move_clock(Machine& machine, uint64_t t_us) {
  if (t_us > machine.now_us()) machine.set_clock_us(t_us);
}

void HeadlessHost::clock_audio(Machine& machine) {
  if (audio_ != nullptr) machine.mixer().render_until(machine.now_us());
}

bool HeadlessHost::next_press_can_go(const Machine& machine) {
  if (pending_.empty()) return false;
  // An empty queue proves that all keystrokes so far were read. Otherwise the count only grows:
  // with 15 given and 10 read, the next typing key still waits, while one that types nothing may
  // pass.
  if (!machine.key_waiting()) unread_bound_ = 0;
  return pending_.front().key.typed == Typed::Nothing || unread_bound_ < kTypeAhead;
}

void HeadlessHost::press(Machine& machine, const ScriptKey& key) {
  machine.press_key(key.key);
  if (key.key.typed != Typed::Nothing) ++unread_bound_;
  // The hold is the same for each key and the clock does not go back, so releases_ stays in time
  // order and its front is the earliest.
  releases_.push_back({machine.now_us() + kKeyHold_us, key.key});
}

void HeadlessHost::run_until(Machine& machine, uint64_t until_us) {
  if (!shots_sorted_) {
    // Leaves the shots already taken before next_shot_ in place; equal times keep their request
    // order.
    std::stable_sort(
        shots_.begin() + static_cast<std::ptrdiff_t>(next_shot_), shots_.end(),
        [](const ShotRequest& a, const ShotRequest& b) { return a.time_us < b.time_us; });
    shots_sorted_ = true;
  }
  for (;;) {
    // Candidates in the order they win a tie: a release, then a press, then a refresh, then a
    // shot (refreshes and shots show the state once everything at their time has happened).
    const uint64_t now = machine.now_us();
    uint64_t best = UINT64_MAX;
    int kind = -1;
    if (!releases_.empty() && releases_.front().time_us <= until_us) {
      best = std::max(releases_.front().time_us, now);
      kind = 0;
    }
    if (next_press_can_go(machine)) {
      const uint64_t t = std::max(pending_.front().time_ms * 1000, now);
      if (t <= until_us && t < best) {
        best = t;
        kind = 1;
      }
    }
    uint64_t frame_us = 0;
    if (frame_sink_) {
      frame_us = machine.next_retrace_start_us(last_frame_us_);
      // Strictly before until_us, unlike keys: for a target of 5,000 a key at 5,000 goes now, but
      // a refresh or shot at 5,000 waits for a later call, when the program has done its work at
      // that time.
      if (frame_us < until_us && frame_us < best) {
        best = std::max(frame_us, now);
        kind = 3;
      }
    }
    if (next_shot_ < shots_.size() && shots_[next_shot_].time_us < until_us) {
      const uint64_t t = std::max(shots_[next_shot_].time_us, now);
      if (t < best) {
        best = t;
        kind = 2;
      }
    }
    if (kind < 0) return;
    move_clock(machine, best);
    if (kind == 0) {
      machine.release_key(releases_.front().key);
      releases_.pop_front();
    } else if (kind == 1) {
      const ScriptKey key = pending_.front();
      pending_.pop_front();
      press(machine, key);
    } else if (kind == 3) {
      // Keeps the retrace's scheduled start, not the clock, which may already be past it, so the
      // next search resumes from this retrace.
      last_frame_us_ = frame_us;
      frame_sink_(machine, machine.now_us());
    } else {
      Capture& capture = captures_[shots_[next_shot_].index];
      capture.taken_us = machine.now_us();
      capture.video = machine.video();
      ++next_shot_;
    }
  }
}

void HeadlessHost::stop(Machine& machine, End why, const std::string& message) {
  end_ = why;
  clock_audio(machine);
  message_(message);
  machine.end_run(why == End::TimeLimit ? kStatusTimeLimit : kStatusKeysExhausted);
}

void HeadlessHost::advance_to(Machine& machine, uint64_t deadline_us) {
  const uint64_t target = std::min(deadline_us, limit_us_);
  run_until(machine, target);
  move_clock(machine, target);
  // Reaching the limit exactly does not end the run; only a deadline beyond it does, after the
  // keys due up to the limit have gone out.
  if (deadline_us > limit_us_) {
    stop(machine, End::TimeLimit,
         "headless-run: stopped at the time limit of " + format_ms(limit_us_) +
             " ms (virtual time)");
  }
  clock_audio(machine);
}

void HeadlessHost::wait_for_key(Machine& machine) {
  while (!machine.key_waiting()) {
    if (pending_.empty()) {
      // Relies on stop not returning: the code below reads the front of pending_, which is empty
      // here.
      stop(machine, End::KeysExhausted,
           "headless-run: the program waits for a key at " + format_ms(machine.now_us()) +
               " ms (virtual time) and the key script has none left");
    }
    // A key whose time has passed is due at once: one scripted for 200 ms with the clock at
    // 350,000 us gets 350,000.
    const uint64_t due = std::max(pending_.front().time_ms * 1000, machine.now_us());
    if (due > limit_us_) advance_to(machine, due);  // ends the run at the limit
    const size_t before = pending_.size();
    run_until(machine, due);
    if (pending_.size() == before) break;  // nothing could go; let the machine look again
  }
  clock_audio(machine);
}

void HeadlessHost::program_ended(Machine& machine, int /*status*/) {
  if (end_ == End::NotYet) end_ = End::Program;
  end_time_us_ = machine.now_us();
  // Shots after the end show the picture the program left standing.
  for (; next_shot_ < shots_.size(); ++next_shot_) {
    Capture& capture = captures_[shots_[next_shot_].index];
    capture.taken_us = end_time_us_;
    capture.video = machine.video();
  }
  end_capture_ = {end_time_us_, end_time_us_, machine.video()};
  clock_audio(machine);
}

}  // namespace pc
