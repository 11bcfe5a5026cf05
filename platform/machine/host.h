// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/host.h: what a front end (headless, terminal, window, null) does for the
// machine.
//
// As small as a sound chip's sink: the machine calls these three at its waits and its end; the
// host decides what a deadline means (jump at once, or sleep in real time) and feeds input in.
#pragma once

#include <cstdint>

namespace pc {

class Machine;

class Host {
 public:
  virtual ~Host() = default;

  // The program waits until deadline_us on the machine clock. The host brings the clock there
  // with Machine::set_clock_us, delivering on the way the input that falls due (keystrokes,
  // port 0x60 codes) at its own time and presenting the refreshes that fall due.
  virtual void advance_to(Machine& machine, uint64_t deadline_us) = 0;

  // The program can go no further until a keystroke is queued (a read on an empty queue, or a
  // status test spinning with nothing else to do). The host delivers input, moving the clock to
  // the time it arrived, or ends the run (the headless host, when its script has no key left).
  virtual void wait_for_key(Machine& machine) = 0;

  // The program has ended with status; the last picture is presented.
  virtual void program_ended(Machine& machine, int status) = 0;
};

// Starts a program the way its binary does: a window when a display opens, else the terminal
// when there is a controlling terminal, else the null host (real time, keys from standard input).
// Returns the process exit status.
int start_program(int argc, char** argv, int (*entry)());

}  // namespace pc
