// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/keyboard.cpp: a key pressed into the machine: port 0x60, the BIOS queue, the DOS
// key calls.
//
// A status test that finds the queue empty costs a BIOS poll's time (kEmptyPoll_us). When two
// empty tests follow each other with no other time passing, the program is spinning on the test
// with nothing else to do, and the host is asked to wait for a key instead.
#include <string>

#include "platform/machine/machine_state.h"

namespace pc {

namespace {

constexpr uint64_t kEmptyPoll_us = 55;
constexpr uint8_t kCtrlC = 3;

void empty_poll(Machine::State& s) {
  KeyboardState& k = s.keyboard;
  if (k.have_empty_poll && k.last_empty_poll_end_us == time_us(s)) {
    wait_for_key(s);
  } else {
    advance_to(s, time_us(s) + kEmptyPoll_us);
  }
  k.have_empty_poll = true;
  k.last_empty_poll_end_us = time_us(s);
}

// A status test that finds nothing gives the host its poll's worth of time to deliver a key.
bool key_waiting_after_poll(Machine::State& s) {
  if (!s.keyboard.queue.empty()) {
    s.keyboard.have_empty_poll = false;
    return true;
  }
  empty_poll(s);
  return !s.keyboard.queue.empty();
}

QueuedKey take_key(Machine::State& s) {
  KeyboardState& k = s.keyboard;
  settle_clock(s);
  while (k.queue.empty()) wait_for_key(s);
  const QueuedKey key = k.queue.front();
  k.queue.pop_front();
  return key;
}

// DOS's break check: a Ctrl-C or Ctrl-Break next in the queue is taken and ends the program.
void check_break(Machine::State& s) {
  KeyboardState& k = s.keyboard;
  if (k.queue.empty()) return;
  const QueuedKey& next = k.queue.front();
  if (!next.is_break && next.ascii != kCtrlC) return;
  k.queue.pop_front();
  s.machine.end_run(kBreakStatus);
}

void trace_key(Machine::State& s, unsigned code) {
  trace_event(s, "key", "\"code\":" + std::to_string(code));
}

}  // namespace

void Machine::press_key(const PcKey& key) {
  KeyboardState& k = state_->keyboard;
  for (uint8_t code : make_codes(key)) k.port60 = code;
  if (key.typed == Typed::Keystroke) {
    if (k.queue.size() >= KeyboardState::kCapacity) {
      ring_bell(*state_);
      return;
    }
    k.queue.push_back(QueuedKey{key.stroke.ascii, key.stroke.scan, false});
  } else if (key.typed == Typed::Break) {
    // The BIOS empties its queue on Ctrl-Break and leaves one empty keystroke in it.
    k.queue.clear();
    k.queue.push_back(QueuedKey{0, 0, true});
  }
}

void Machine::release_key(const PcKey& key) {
  for (uint8_t code : break_codes(key)) state_->keyboard.port60 = code;
}

bool Machine::key_waiting() const { return !state_->keyboard.queue.empty(); }
uint8_t Machine::keyboard_port() const { return state_->keyboard.port60; }
bool Machine::key_queue_full() const {
  return state_->keyboard.queue.size() >= KeyboardState::kCapacity;
}

}  // namespace pc

bool bios_key_waiting() { return pc::key_waiting_after_poll(pc::current_state()); }

uint16_t bios_read_key() {
  pc::Machine::State& s = pc::current_state();
  const pc::QueuedKey key = pc::take_key(s);
  const auto code = static_cast<uint16_t>(key.scan << 8 | key.ascii);
  pc::trace_key(s, code);
  return code;
}

bool dos_key_waiting() {
  pc::Machine::State& s = pc::current_state();
  if (s.keyboard.has_pending_scan) return true;
  pc::check_break(s);
  const bool waiting = pc::key_waiting_after_poll(s);
  pc::check_break(s);
  return waiting;
}

// An extended key is 0 or 0xE0 with a scan code; 0xE0 with scan code 0 is the character itself,
// typed on the numeric pad.
uint8_t dos_read_key() {
  pc::Machine::State& s = pc::current_state();
  pc::KeyboardState& k = s.keyboard;
  uint8_t code = 0;
  if (k.has_pending_scan) {
    k.has_pending_scan = false;
    code = k.pending_scan;
  } else {
    const pc::QueuedKey key = pc::take_key(s);
    const bool extended = key.ascii == 0 || (key.ascii == 0xE0 && key.scan != 0);
    if (extended) {
      k.has_pending_scan = true;
      k.pending_scan = key.scan;
    }
    code = extended ? 0 : key.ascii;
  }
  pc::trace_key(s, code);
  return code;
}
