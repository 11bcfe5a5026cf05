// SPDX-License-Identifier: GPL-2.0-or-later
// tools/hsc-compose/score.h: the tune's score (instruments, patterns, order list) as read from
// text.
//
// The score format, line by line (a '#' at the start of a word begins a comment):
//
//   instrument <0-127> <name>           an instrument, by its OPL register values
//     modulator <20> <40> <60> <80> <E0>  hex bytes of the modulator's registers 0x20 (tremolo,
//     carrier   <20> <40> <60> <80> <E0>  vibrato, sustain, scaling, multiple), 0x40 (key scale,
//                                         total level), 0x60 (attack, decay), 0x80 (sustain,
//                                         release) and 0xE0 (wave)
//     feedback <0-7>                      the modulator's feedback
//     connection fm | additive            register 0xC0 bit 0
//     fine <0-15>                         added to every frequency number (detune)
//   channels <nine names>                 names of the nine channels, for the reader
//   pattern <0-24> <name>                 a pattern of 64 rows; rows not given are empty (the
//                                         player loads no pattern above 24)
//     <row 0-63> <nine cells>             one cell a channel:
//         .            nothing
//         C-4 C#4 Db4  a note (C#0 to C-8)
//         off          the voice's key released
//         @name @7     the channel takes that instrument (a cell of its own)
//         <cell>/xx    with the player's effect byte xx in hex: 01 next pattern, 1x/2x slide
//                      up/down by x, 6x feedback, Ax/Bx carrier/modulator level, Cx voice level,
//                      Dx jump to order entry x, Fx speed (x + 1 ticks a row)
//   order <pattern>...                    the patterns in playing order, by name or number;
//                                         several order lines add up; "jump N" is an entry
//                                         that goes on at entry N (counted from 0), which
//                                         must name a pattern and lie below the module's
//                                         count of patterns
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace hsc_compose {

constexpr int kInstruments = 128;
constexpr int kMaxPatterns = 25;  // the player's loader reads patterns 0-24 only
constexpr int kMaxOrder = 50;     // the player's song position wraps after 50 entries
constexpr int kRows = 64;
constexpr int kChannels = 9;
constexpr uint8_t kNoteOff = 0x7F;
constexpr uint8_t kInstrumentChange = 0x80;

struct Instrument {
  std::string name;
  int line = 0;
  std::array<uint8_t, 5> modulator{};  // registers 0x20, 0x40, 0x60, 0x80, 0xE0
  std::array<uint8_t, 5> carrier{};
  int feedback = 0;
  bool additive = false;
  int fine = 0;
};

struct Cell {
  uint8_t note = 0;  // 0 nothing, 1-96 a note, kNoteOff, or kInstrumentChange
  uint8_t effect = 0;
};

struct Pattern {
  std::string name;
  int index = 0;
  int line = 0;
  std::array<Cell, kRows * kChannels> cells{};  // row-major
};

struct Song {
  std::array<std::optional<Instrument>, kInstruments> instruments;
  std::vector<Pattern> patterns;
  std::vector<uint8_t> order;  // pattern numbers, or 0x80 | n: a jump to entry n
};

// Reads a score; every fault throws assets::AssetError naming file, line and column.
Song parse_score(const std::string& text, const std::string& file_name);

// The note byte of a name such as "C-4", "F#2", "Bb3"; nullopt when it is none or out of range.
std::optional<uint8_t> note_byte(const std::string& name);

}  // namespace hsc_compose
