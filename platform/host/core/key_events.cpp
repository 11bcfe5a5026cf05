// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/key_events.cpp: time order, and delivery held back at a full BIOS queue.
#include "platform/host/core/key_events.h"

#include <algorithm>
#include <limits>

#include "platform/machine/machine.h"

namespace pc {

namespace {

// Queues key events by time and hands the due ones to the machine. A press that types something
// stops at the front while the BIOS queue is full, and holds back what follows; a release or a
// press that types nothing does not wait for room.
bool types(const KeyEvent& e) { return !e.release && e.key.typed != Typed::Nothing; }

}  // namespace

void KeyEvents::insert(const KeyEvent& e) {
  // upper_bound puts an event after those of equal time, so ties keep their order of arrival.
  const auto where =
      std::upper_bound(events_.begin(), events_.end(), e,
                       [](const KeyEvent& a, const KeyEvent& b) { return a.t_us < b.t_us; });
  events_.insert(where, e);
}

void KeyEvents::append(KeyEvent e) {
  // With the last event at 500, one stamped 480 is queued at 500.
  if (!events_.empty()) e.t_us = std::max(e.t_us, events_.back().t_us);
  events_.push_back(e);
}

bool KeyEvents::waiting_for_room(const Machine& machine) const {
  return !events_.empty() && types(events_.front()) && machine.key_queue_full();
}

uint64_t KeyEvents::next_due_us(const Machine& machine) const {
  if (events_.empty() || waiting_for_room(machine)) return std::numeric_limits<uint64_t>::max();
  return events_.front().t_us;
}

KeyEvents::Delivered KeyEvents::deliver(Machine& machine, uint64_t t_us) {
  Delivered delivered;
  // Room is checked again on each pass, since the press just given may have filled the queue.
  while (!events_.empty() && events_.front().t_us <= t_us && !waiting_for_room(machine)) {
    // Copied, because pop_front destroys the element.
    const KeyEvent e = events_.front();
    events_.pop_front();
    if (e.t_us > machine.now_us()) machine.set_clock_us(e.t_us);
    ++delivered.events;
    if (e.release) {
      machine.release_key(e.key);
    } else {
      machine.press_key(e.key);
      if (types(e)) ++delivered.keystrokes;
    }
  }
  return delivered;
}

}  // namespace pc
