// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/machine.cpp: the machine's life: its start state, the run of a program, its end.
#include <cstdio>
#include <cstdlib>

#include "platform/machine/machine_state.h"

namespace pc {

namespace {
// The machine whose run() is executing on this thread; the one pointer outside the machines.
thread_local Machine* running_machine = nullptr;

// Makes a machine current for the length of a run, and puts back the one before it.
class RunScope {
 public:
  explicit RunScope(Machine& machine) : previous_(running_machine) { running_machine = &machine; }
  ~RunScope() { running_machine = previous_; }
  RunScope(const RunScope&) = delete;
  RunScope& operator=(const RunScope&) = delete;

 private:
  Machine* previous_;
};
}  // namespace

Machine::State::State(Machine& owner, Host& front_end) : machine(owner), host(front_end) {
  set_video_mode(*this, 3);
  shown_cells = video.cells;
}

Machine::State::~State() { close_all_files(*this); }

Machine::Machine(Host& host) : state_(std::make_unique<State>(*this, host)), host_(host) {}
Machine::~Machine() = default;

Machine::State& Machine::state() { return *state_; }
Host& Machine::host() { return host_; }
Mixer& Machine::mixer() { return state_->mixer; }
void Machine::set_trace(Trace* trace) { state_->trace = trace; }
Trace* Machine::trace() const { return state_->trace; }

void Machine::set_stdout(StdoutTarget target, int fd) {
  state_->dos.stdout_target = target;
  state_->dos.stdout_fd = fd;
}

StdoutTarget Machine::stdout_target() const { return state_->dos.stdout_target; }

int Machine::run(int (*entry)()) {
  RunScope scope(*this);
  State& s = *state_;
  const VideoState& v = s.video;
  const size_t under_cursor =
      (static_cast<size_t>(v.cursor_row - 1) * kColumns + static_cast<size_t>(v.cursor_col - 1)) *
          2 +
      1;
  s.console.attribute = static_cast<uint8_t>(v.cells[under_cursor] & 0x7F);

  int status = 0;
  try {
    status = entry();
    settle_clock(s);
  } catch (const ProgramExit& exit) {
    status = exit.status;
  }
  // DOS closes a program's files when it ends; what was written is already in them.
  close_all_files(s);
  trace_event(s, "exit", "\"status\":" + std::to_string(status));
  host_.program_ended(*this, status);
  return status;
}

void Machine::end_run(int status) { throw ProgramExit{status}; }

Machine& current_machine() {
  if (running_machine == nullptr) {
    std::fputs("pc: a machine service was called outside Machine::run\n", stderr);
    std::abort();
  }
  return *running_machine;
}

Machine::State& current_state() { return current_machine().state(); }

}  // namespace pc

// The program's end is the machine's one exception: thrown here, caught in Machine::run, never
// seen by the program, which has no handler for it.
void dos_exit(int status) { pc::current_machine().end_run(status); }

// Interrupts only matter to code running beside the program; the music runs on the audio thread.
void disable_interrupts() {}
void enable_interrupts() {}
