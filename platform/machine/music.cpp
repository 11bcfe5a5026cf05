// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/music.cpp: the HSC music player calls of pc.h, played by the machine's mixer.
#include <string>

#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "platform/machine/trace.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mixer_hsc_module.h"

namespace {

// At the program's clock, port time not yet handed to the host included, as every other event:
// the trace stays in time order.
void trace_call(pc::Machine& machine, const char* call) {
  if (pc::Trace* trace = machine.trace())
    trace->event(clock_us(), "music", std::string("\"call\":\"") + call + "\"");
}

}  // namespace

// Neither flag changes anything here: the player always runs from its own tick.
void music_options(bool, bool) { trace_call(pc::current_machine(), "options"); }

void music_start(const uint8_t* module) {
  pc::Machine& machine = pc::current_machine();
  trace_call(machine, "start");
  // No module: the chip is silenced and nothing plays.
  const size_t size = module != nullptr ? pc::hsc::module_size(module) : 0;
  machine.mixer().music_start(module, size, clock_us());
}

void music_fade() {
  pc::Machine& machine = pc::current_machine();
  trace_call(machine, "fade");
  machine.mixer().music_fade(clock_us());
}

void music_stop() {
  pc::Machine& machine = pc::current_machine();
  trace_call(machine, "stop");
  machine.mixer().music_stop(clock_us());
}

// The module belongs to the program; the mixer keeps its own copy and frees it on its own.
void music_release() { trace_call(pc::current_machine(), "release"); }
