// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/web_host.h: the browser host: the program in a Worker, in real time, its
// pictures, sound and files posted to the page, its keys from the page's keyboard events.
#pragma once

#include <memory>
#include <string_view>

#include "platform/machine/host.h"

namespace pc::web {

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

// The host, with its input attached to the page's messages.
std::unique_ptr<WebHost> open_web_host();

}  // namespace pc::web
