// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/machine_state.h: the emulation's state and the internal calls between its
// service files.
//
// Internal to platform/: programs see pc.h, hosts and tests see machine.h. Every service keeps
// its registers here, in the one Machine::State, so that there is no state outside the machine.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"
#include "platform/machine/trace.h"
#include "platform/process/fatal_signals.h"
#include "platform/sound/mixer.h"

namespace pc {

// The clock. Port traffic is charged to owed_us and handed to the host in batches (at the next
// wait, poll or host call, or once a millisecond has piled up), so a fade's quarter of a million
// port accesses cost a quarter of a million additions, not host calls.
struct ClockState {
  uint64_t now_us = 0;            // what the host has brought the clock to
  uint64_t owed_us = 0;           // port time spent since, not yet handed to the host
  uint64_t last_deadline_us = 0;  // the deadline of the last wait
};

// The DAC's registers. One transfer counter serves reading and writing, as on the VGA; a written
// entry is latched and stored whole after its third transfer.
struct DacState {
  uint8_t write_index = 0;
  uint8_t read_index = 0;
  uint8_t transfer = 0;    // 0-2: red, green or blue is next
  bool read_mode = false;  // the last index written was the read index (0x3C7)
  std::array<uint8_t, 3> latch{};
};

// The CRT schedule and what the last status read returned, for the spin rule of port 0x3DA.
struct CrtState {
  uint64_t epoch_us = 0;  // time of the mode set that started the refresh schedule
  uint64_t refresh_mHz = kRefreshMode3_mHz;
  bool have_last_read = false;
  uint64_t last_read_end_us = 0;  // the clock just after the last 0x3DA read
  bool last_retrace = false;      // bit 3 of the last 0x3DA read
};

// One entry of the BIOS queue.
struct QueuedKey {
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool is_break = false;  // the empty keystroke that Ctrl-Break leaves
};

struct KeyboardState {
  static constexpr size_t kCapacity =
      256;  // far beyond the BIOS's 15; the hosts hold the rest back
  std::deque<QueuedKey> queue;
  bool has_pending_scan = false;  // dos_read_key gave the 0 of an extended key
  uint8_t pending_scan = 0;
  uint8_t port60 = 0x9C;  // the Enter key's release: the key that started the program
  bool have_empty_poll = false;
  uint64_t last_empty_poll_end_us = 0;
};

struct ConsoleState {
  uint8_t attribute = 0x07;
};

struct SpeakerState {
  unsigned program_hz = 0;     // the tone the program asked for
  bool bell_sounding = false;  // the bell sounds over it until bell_end_us
  uint64_t bell_end_us = 0;
};

struct OpenFile {
  int fd = -1;  // -1: a free slot
  std::string name;
};

// A temporary file the program made, removed should a signal end the process before the
// program renames or deletes it.
struct TempFile {
  std::string name;
  RemovedOnFatalSignal covered;
};

struct DosState {
  StdoutTarget stdout_target = StdoutTarget::Screen;
  int stdout_fd = 1;
  std::string error_text;
  std::vector<OpenFile> files;  // handle = kFirstHandle + index
  uint32_t temp_serial = 0;
  std::vector<TempFile> temp_files;
  // A seam for the tests: runs between a temporary file's creation and its registration, where a
  // signal must not leave the file behind.
  void (*after_temp_create)() = nullptr;
};

struct Machine::State {
  State(Machine& owner, Host& front_end);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  Machine& machine;
  Host& host;
  VideoState video;
  uint64_t generation = 1;
  std::array<uint8_t, kColumns * kMaxRows * 2> shown_cells{};  // cells as of generation
  ClockState clock;
  DacState dac;
  CrtState crt;
  KeyboardState keyboard;
  ConsoleState console;
  SpeakerState speaker;
  DosState dos;
  Mixer mixer;
  Trace* trace = nullptr;
};

// The state of the machine that pc.h calls act on.
Machine::State& current_state();

// ---- clock (clock.cpp)
uint64_t time_us(const Machine::State& s);          // the clock including owed port time
void charge_port_access(Machine::State& s);         // 1 us of port traffic
void settle_clock(Machine::State& s);               // hand owed time to the host
void advance_to(Machine::State& s, uint64_t t_us);  // the host brings the clock to t_us
void wait_for_key(Machine::State& s);               // the host delivers input or ends the run

// ---- adapter (vga_dac.cpp, crt.cpp, video_bios.cpp)
void touch_video(Machine::State& s);  // a change the picture may show
void load_default_dac(Machine::State& s);
uint8_t dac_read(Machine::State& s, uint16_t port);
void dac_write(Machine::State& s, uint16_t port, uint8_t value);
uint8_t crt_status_read(Machine::State& s);
void start_refresh_schedule(Machine::State& s);
void set_video_mode(Machine::State& s, uint8_t mode);  // the mode set, without the trace

// ---- console (console.cpp): one character through the teletype path. With keep_attribute the
// cell keeps its colours (DOS standard output), else it takes the current attribute.
void teletype_put(Machine::State& s, uint8_t c, bool keep_attribute);

// ---- speaker (speaker.cpp)
void ring_bell(Machine::State& s);
void end_bell_before(Machine::State& s, uint64_t t_us);  // the bell's end, if it falls by t_us

// ---- trace (trace_event.cpp)
void trace_event(Machine::State& s, std::string_view name, std::string_view fields = {});
std::string json_string(std::string_view bytes);  // a quoted JSON string, bytes as U+0000-U+00FF

// ---- files (dos_files.cpp)
void close_all_files(Machine::State& s);

// The one exception of the machine: the end of the program, caught in Machine::run. It is not a
// std::exception, so no handler in program code that catches those can swallow it.
struct ProgramExit {
  int status = 0;
};

}  // namespace pc
