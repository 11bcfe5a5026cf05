// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/input_feed.h: key bytes in, timed PC keyboard events out: the decoder's
// buffer with the timeout for a lone Esc, and the release that follows each press.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

#include "platform/host/core/key_events.h"
#include "platform/host/terminal/key_decoder.h"
#include "platform/machine/pc_keys.h"

namespace pc {
class Machine;
}

namespace pc::terminal {

class InputFeed {
 public:
  // With terminal_releases the terminal reports key releases (kitty protocol) and lone
  // modifiers; else each press is released kKeyHold_us later.
  InputFeed(InputCharset charset, bool terminal_releases);

  // Replies to our queries go here, never to the keyboard.
  void on_reply(std::function<void(std::string_view)> handler) {
    reply_handler_ = std::move(handler);
  }
  void set_terminal_releases(bool on) { terminal_releases_ = on; }
  void set_charset(InputCharset charset) { charset_ = charset; }
  // Ctrl-Z goes here, never to the program: it stops the program, as in every full-screen
  // terminal program (no DOS program of ours means anything by it).
  void on_stop_key(std::function<void()> handler) { stop_handler_ = std::move(handler); }

  // The keys the terminal reported down and not yet up come up at t_us: their releases were lost
  // while the terminal was handed back (a stop).
  void release_held(uint64_t t_us);

  // Bytes read at machine time t_us.
  void push(const uint8_t* bytes, size_t size, uint64_t t_us);
  // Called when the input has stood still until t_us: resolves a partial sequence whose timeout
  // has run out.
  void expire(uint64_t t_us);
  // The machine time at which expire() should next run, or UINT64_MAX.
  uint64_t next_expiry_us() const;

  // The earliest event's time, or UINT64_MAX (also while the keys wait for room in the BIOS queue).
  uint64_t next_event_us(const Machine& machine) const { return events_.next_due_us(machine); }
  // Delivers the events up to t_us to the machine, each at its own time (the clock moved to it,
  // never back), as long as the BIOS queue has room. Returns whether a keystroke reached it.
  bool deliver(Machine& machine, uint64_t t_us) {
    return events_.deliver(machine, t_us).keystrokes != 0;
  }
  // Keys wait for the program to make room: read no more input until they are gone.
  bool waiting_for_room(const Machine& machine) const { return events_.waiting_for_room(machine); }

 private:
  void decode(uint64_t t_us, bool flush);
  void add(const TermKey& key, uint64_t t_us);

  InputCharset charset_;
  bool terminal_releases_;
  std::vector<uint8_t> buffer_;
  uint64_t partial_since_us_ = 0;
  KeyEvents events_;
  std::vector<PcKey> held_;  // with terminal releases: down and not yet reported up
  std::function<void(std::string_view)> reply_handler_;
  std::function<void()> stop_handler_;
};

}  // namespace pc::terminal
