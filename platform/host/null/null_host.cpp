// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/null/null_host.cpp: the null host's side of the real-time loop: standard input
// read as keys, nothing presented.
#include "platform/host/null/null_host.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "platform/host/core/key_events.h"
#include "platform/host/core/ppoll_timeout.h"
#include "platform/host/core/realtime_loop.h"
#include "platform/host/null/stdin_keys.h"
#include "platform/machine/machine.h"
#include "platform/sound/mixer.h"

namespace pc {

namespace {

class NullHost final : public Host, private RealtimeIo {
 public:
  explicit NullHost(int input_fd) : input_fd_(input_fd) {}

  void advance_to(Machine& machine, uint64_t deadline_us) override {
    loop_.advance_to(machine, deadline_us);
  }

  void wait_for_key(Machine& machine) override {
    if (break_pressed_) machine.end_run(kBreakStatus);
    loop_.wait_for_key(machine);
  }

  // The break key is told of only when it is what ended the program: one that takes it as any
  // key and ends by itself needs no word of it.
  void program_ended(Machine&, int status) override {
    if (break_pressed_ && status == kBreakStatus)
      std::fprintf(stderr,
                   "%s: no keyboard: standard input has ended, so the break key ends the program\n",
                   program_invocation_short_name);
  }

 private:
  // ---- RealtimeIo
  // No sound device: the mixer runs free and nobody asks it for samples.
  void start(Machine& machine) override { machine.mixer().set_free_running(true); }

  // Input is looked at on every step, even of a wait that is already late, unless the keys read
  // already wait for room in the BIOS queue: then the rest waits in the pipe or file.
  bool deliver(Machine& machine, uint64_t upto_us, uint64_t) override {
    if (!keys_.waiting_for_room(machine) && poll_input(0)) read_input();
    bool keystroke = keys_.deliver(machine, upto_us).keystrokes != 0;
    if (input_ended_ && keys_.empty() && !break_pressed_ && !machine.key_waiting()) {
      break_pressed_ = true;
      // Port 0x60 sees Ctrl held down: the Break key's own codes end in a release code, which a
      // program watching the port for a key going down would never see.
      const PcKey break_key{Key::None, kCtrl, Typed::Break, {}};
      machine.press_key(break_key);
      keys_.insert({machine.now_us() + kKeyHold_us, break_key, true});
      keystroke = true;
    }
    return keystroke;
  }

  void present(Machine&, uint64_t) override {}

  uint64_t next_due_us(const Machine& machine) const override { return keys_.next_due_us(machine); }

  void wait(Machine& machine, std::optional<uint64_t> timeout_us) override {
    if (poll_input(timeout_us, !keys_.waiting_for_room(machine))) read_input();
  }

  // Waits up to timeout_us (forever without one) for input, when it wants any; true when there
  // is some to read.
  bool poll_input(std::optional<uint64_t> timeout_us, bool wanted = true) {
    timespec limit{};
    if (input_ended_ || !wanted) {
      if (timeout_us) ::ppoll(nullptr, 0, ppoll_timeout(timeout_us, limit), nullptr);
      return false;
    }
    pollfd fd{input_fd_, POLLIN, 0};
    const int n = ::ppoll(&fd, 1, ppoll_timeout(timeout_us, limit), nullptr);
    if (n <= 0) return false;  // time is up, or a signal: the loop looks at the time again
    if ((fd.revents & (POLLIN | POLLHUP)) != 0) return true;
    input_ended_ = true;  // POLLNVAL, POLLERR: no input to be had
    return false;
  }

  // Reads what is there; the keys go down at the time of reading.
  void read_input() {
    uint8_t bytes[256];
    const ssize_t n = ::read(input_fd_, bytes, sizeof bytes);
    if (n < 0) {
      if (errno != EINTR && errno != EAGAIN) input_ended_ = true;
      return;
    }
    if (n == 0) {
      input_ended_ = true;
      return;
    }
    const uint64_t now = loop_.clock().machine_now();
    for (const PcKey& key : decoder_.feed({bytes, static_cast<size_t>(n)})) {
      keys_.insert({now, key, false});
      keys_.insert({now + kKeyHold_us, key, true});
    }
  }

  int input_fd_;
  bool input_ended_ = false;
  bool break_pressed_ = false;
  StdinKeyDecoder decoder_;
  KeyEvents keys_;
  RealtimeLoop loop_{*this};
};

}  // namespace

std::unique_ptr<Host> open_null_host(int input_fd) { return std::make_unique<NullHost>(input_fd); }

}  // namespace pc
