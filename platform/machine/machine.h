// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/machine.h: the virtual PC's state and the side of it that hosts, tools and tests
// see.
//
// Programs never include this header; they call platform/machine/pc.h, which acts on the one
// current Machine. A host drives time and input through this interface and reads the adapter's
// state to show it. Everything here is owned by the Machine: there is no other global state.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/machine/pc_keys.h"

namespace pc {

class Host;
class Mixer;
class Trace;

constexpr int kColumns = 80;
constexpr int kMaxRows = 60;
constexpr uint64_t kRefreshMode3_mHz = 70086;  // refresh rate in millihertz
constexpr uint64_t kRefreshMode26_mHz = 59940;
// The exit status of a program ended by the break key.
constexpr int kBreakStatus = 130;
// The latest virtual time a run may name (a key, a shot, its limit): some 290,000 years, with
// the other half of the microsecond clock left so that no deadline counted from it wraps.
constexpr uint64_t kClockEndMs = UINT64_MAX / 2 / 1000;

// What the adapter shows at one moment: enough to draw the screen exactly.
struct VideoState {
  uint8_t mode = 3;  // 3 (80x25, 9x16 cells) or 0x26 (80x60, 8x8 cells)
  int rows = 25;
  int glyph_height = 16;                 // 16 in mode 3, 8 in mode 0x26
  bool user_font = false;                // a character set from bios_load_user_font is in force
  std::array<uint8_t, 256 * 32> font{};  // glyph n at n * 32, glyph_height rows used
  std::array<uint8_t, kColumns * kMaxRows * 2> cells{};  // row-major, char then attribute
  std::array<std::array<uint8_t, 3>, 256> dac{};         // 6-bit red, green, blue
  uint8_t pixel_mask = 0xFF;
  int cursor_col = 1;
  int cursor_row = 1;
  bool cursor_visible = true;
  uint8_t cursor_start = 13;  // scan lines of the cursor shape, for drawing it
  uint8_t cursor_end = 14;
};

// The VGA BIOS default colour table of the text modes: entry n < 64 is the EGA colour of bit
// pattern n (bits 2, 1, 0 add 42 to red, green, blue; bits 5, 4, 3 add 21), the rest black.
std::array<std::array<uint8_t, 3>, 256> default_dac();

// Where DOS standard output goes.
enum class StdoutTarget { Screen, Redirected };

// The state and services of one virtual PC. Created per run (and per test).
class Machine {
 public:
  explicit Machine(Host& host);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // ---- time
  uint64_t now_us() const;
  // Moves the clock forward to t (never back). Only hosts call this, from Host::advance_to and
  // Host::wait_for_key; it applies nothing else.
  void set_clock_us(uint64_t t);
  // The refresh schedule of the current mode: the start of the vertical retrace of refresh n and
  // its end. A refresh is presented at its retrace start.
  uint64_t refresh_period_ns() const;
  uint64_t next_retrace_start_us(uint64_t after_us) const;

  // ---- adapter
  const VideoState& video() const;
  // Bumped on every change that can alter the picture (cells, font, DAC, mask, cursor, mode), so
  // a host can skip an unchanged refresh.
  uint64_t video_generation() const;

  // ---- keyboard, called by hosts at the time the key moves
  // The key goes down: its make codes reach port 0x60, then its keystroke joins the BIOS queue
  // (a full queue drops it and rings the bell, as the BIOS does), or the break key empties the
  // queue and leaves the break keystroke in it.
  void press_key(const PcKey& key);
  // The key comes up: its break codes reach port 0x60.
  void release_key(const PcKey& key);
  bool key_waiting() const;
  // The code port 0x60 holds: the last make or break code a key sent.
  uint8_t keyboard_port() const;
  // The BIOS queue holds all it can: a keystroke pressed now would be dropped. Real-time hosts
  // hold their keys back meanwhile.
  bool key_queue_full() const;

  // ---- output targets
  void set_stdout(StdoutTarget target, int fd);  // fd used when Redirected
  StdoutTarget stdout_target() const;
  Mixer& mixer();
  void set_trace(Trace* trace);  // optional event trace (headless-run --trace)
  Trace* trace() const;
  Host& host();

  // ---- the run
  // Runs a program entry on this machine and returns its exit status: the entry's return value,
  // or the status given to dos_exit (break key: kBreakStatus). Host::program_ended is called before
  // return.
  int run(int (*entry)());
  // Ends the running program at once with status, as dos_exit does; for hosts that end a run
  // (a key script used up, a closed window). Unwinds through the caller back into run().
  [[noreturn]] void end_run(int status);

  struct State;  // the emulation proper, in platform/*.cpp
  State& state();

 private:
  std::unique_ptr<State> state_;
  Host& host_;
};

// The machine that pc.h calls act on (the one whose run() is executing).
Machine& current_machine();

// Virtual milliseconds as text, exact to the microsecond and without trailing zeros: "1750",
// "12.5", "0.001".
std::string format_ms(uint64_t t_us);

}  // namespace pc
