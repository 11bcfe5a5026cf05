// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/web_host.h: the browser host: the program in a Worker, in real time, its
// pictures, sound and files posted to the page, its keys from the page's keyboard events.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string_view>

#include "platform/host/web/dom_keys.h"
#include "platform/machine/host.h"

namespace pc::web {

struct TimedKey {
  uint64_t monotonic_us = 0;  // when the page saw it, on the worker's clock
  KeyChange change;
};

// What the page hands the worker between two of its sleeps; filled by the exported entries.
struct PageInput {
  DomKeyboard keyboard;
  std::deque<TimedKey> keys;
  bool started = false;       // the gate was passed
  uint64_t keystrokes = 0;    // delivered to the BIOS queue (or as the break key) so far
  uint8_t last_port = 0;      // the last code that reached port 0x60
  uint64_t last_down_us = 0;  // when the last key went down, on the worker's clock
};

class WebHost;

// The host, with its input attached to the page's messages.
std::unique_ptr<WebHost> open_web_host();

class WebHost final : public Host {
 public:
  WebHost();
  ~WebHost() override;

  // Shows the gate in the program's colours and sleeps until the page passes it.
  void run_gate(std::string_view program);

  void advance_to(Machine& machine, uint64_t deadline_us) override;
  void wait_for_key(Machine& machine) override;
  void program_ended(Machine& machine, int status) override;

  struct State;

 private:
  std::unique_ptr<State> state_;
};

}  // namespace pc::web
