// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/key_events.h: the key events a real-time host has taken in and not yet
// given the machine, in time order, given only while the BIOS queue has room for them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "platform/machine/pc_keys.h"

namespace pc {

class Machine;

struct KeyEvent {
  uint64_t t_us = 0;  // machine time it happened
  PcKey key;
  bool release = false;  // the key coming up: its break codes reach port 0x60
};

// A keystroke that would find the BIOS queue full waits, and every event after it with it, until
// the program has taken a key; the host reads no more input meanwhile (waiting_for_room), so the
// rest waits in the system's own buffers. No key is lost and none passes another.
class KeyEvents {
 public:
  // Keeps time order: a release queued for an earlier key may fall after a later press.
  void insert(const KeyEvent& e);
  // After every event queued, at its time or, if that is earlier, the last one's: for input that
  // comes in the order it happened, so that no event passes one held back before it (the time
  // of a stamp can move back when the clock drops time the program lost).
  void append(KeyEvent e);
  bool empty() const { return events_.empty(); }

  struct Delivered {
    size_t events = 0;      // presses and releases given
    size_t keystrokes = 0;  // of them, presses that reached the BIOS queue (or were the break key)
  };
  // Gives the machine the events due by t_us, each at its own time (the clock moved to it, never
  // back).
  Delivered deliver(Machine& machine, uint64_t t_us);
  // The next event's time; UINT64_MAX when there is none, or while it waits for room (the
  // program taking a key is what frees it, not time).
  uint64_t next_due_us(const Machine& machine) const;
  // True while the next event is a keystroke that the full BIOS queue cannot take.
  bool waiting_for_room(const Machine& machine) const;

 private:
  std::deque<KeyEvent> events_;
};

}  // namespace pc
