// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/speaker.cpp: the PC speaker: the program's tones and the bell sounded over them.
#include <string>

#include "platform/machine/machine_state.h"

namespace pc {

namespace {
// The BIOS beep: timer divisor 1331, about a quarter of a second. It does not hold the program
// up here; it sounds over whatever tone the program set and gives that back when it ends.
constexpr unsigned kBell_hz = 896;
constexpr uint64_t kBell_us = 250'000;

void set_program_tone(Machine::State& s, unsigned hz) {
  s.speaker.program_hz = hz;
  s.speaker.bell_sounding = false;
  s.mixer.set_speaker(hz, time_us(s));
}
}  // namespace

void ring_bell(Machine::State& s) {
  const uint64_t now = time_us(s);
  s.speaker.bell_sounding = true;
  s.speaker.bell_end_us = now + kBell_us;
  s.mixer.set_speaker(kBell_hz, now);
  trace_event(s, "bell");
}

void end_bell_before(Machine::State& s, uint64_t t_us) {
  if (!s.speaker.bell_sounding || s.speaker.bell_end_us > t_us) return;
  s.speaker.bell_sounding = false;
  s.mixer.set_speaker(s.speaker.program_hz, s.speaker.bell_end_us);
}

}  // namespace pc

void speaker_tone(unsigned hz) {
  pc::Machine::State& s = pc::current_state();
  pc::set_program_tone(s, hz);
  pc::trace_event(s, "tone", "\"hz\":" + std::to_string(hz));
}

void speaker_off() {
  pc::Machine::State& s = pc::current_state();
  pc::set_program_tone(s, 0);
  pc::trace_event(s, "tone_off");
}
