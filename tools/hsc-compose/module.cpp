// SPDX-License-Identifier: GPL-2.0-or-later
// tools/hsc-compose/module.cpp: writes instrument records, order list and patterns.
#include "tools/hsc-compose/module.h"

#include <algorithm>

#include "platform/sound/mixer_hsc_module.h"

namespace hsc_compose {
namespace {

// The module keeps the two key-scale bits of register 0x40 the other way round; the player
// flips bit 7 when bit 6 is set, and the same flip turns a register value into the stored one.
uint8_t stored_level(uint8_t reg) { return static_cast<uint8_t>(reg ^ ((reg & 0x40) << 1)); }

}  // namespace

// Interleaves the operators register by register, carrier first, and packs feedback and connection
// into one byte: feedback 5 with additive set gives 5 << 1 | 1 = 11. The fine value goes in the
// high nibble of the last byte, so 3 becomes 0x30.
std::vector<uint8_t> instrument_record(const Instrument& in) {
  const auto& m = in.modulator;
  const auto& c = in.carrier;
  return {c[0],
          m[0],
          stored_level(c[1]),
          stored_level(m[1]),
          c[2],
          m[2],
          c[3],
          m[3],
          static_cast<uint8_t>(in.feedback << 1 | (in.additive ? 1 : 0)),
          c[4],
          m[4],
          static_cast<uint8_t>(in.fine << 4)};
}

std::vector<uint8_t> build_module(const Song& song) {
  std::vector<uint8_t> out;
  for (const auto& instrument : song.instruments) {
    if (instrument) {
      const auto record = instrument_record(*instrument);
      out.insert(out.end(), record.begin(), record.end());
    } else {
      // An undefined slot still takes a full record, because what follows is found by its offset.
      out.insert(out.end(), pc::hsc::kInstrumentBytes, 0);
    }
  }
  out.insert(out.end(), song.order.begin(), song.order.end());
  // The order must not be longer than kOrderEntries, or this count wraps around. The reader's cap
  // of 50 leaves room for an end mark.
  out.insert(out.end(), pc::hsc::kOrderEntries - song.order.size(), pc::hsc::kOrderEnd);
  // Counted from the bytes just written, so the order list must be complete by now.
  const size_t patterns = pc::hsc::pattern_count(out.data() + pc::hsc::kInstrumentsBytes);
  for (size_t index = 0; index < patterns; ++index) {
    const auto it = std::find_if(song.patterns.begin(), song.patterns.end(), [&](const Pattern& p) {
      return p.index == static_cast<int>(index);
    });
    for (size_t i = 0; i < static_cast<size_t>(kRows * kChannels); ++i) {
      const Cell cell = it != song.patterns.end() ? it->cells[i] : Cell{};
      out.push_back(cell.note);
      out.push_back(cell.effect);
    }
  }
  return out;
}

std::vector<uint8_t> solo_channels(std::vector<uint8_t> module, unsigned channel_mask) {
  const size_t patterns = pc::hsc::pattern_count(module.data() + pc::hsc::kInstrumentsBytes);
  for (size_t cell = 0; cell < patterns * pc::hsc::kRows * pc::hsc::kChannels; ++cell) {
    // Cells run row by row, so the remainder is the channel: cell 12 is row 1, channel 3.
    if (channel_mask & (1u << (cell % pc::hsc::kChannels))) continue;
    uint8_t& note = module[pc::hsc::kHeaderBytes + cell * pc::hsc::kCellBytes];
    uint8_t& effect = module[pc::hsc::kHeaderBytes + cell * pc::hsc::kCellBytes + 1];
    // Here the effect byte holds the instrument number, so both bytes stay.
    if (note == kInstrumentChange) continue;
    const uint8_t kind = effect & 0xF0;
    note = 0;
    // A muted note with effect 0xF3 keeps that effect; with 0xA5 both bytes become 0.
    if (kind != 0x00 && kind != 0xD0 && kind != 0xF0) effect = 0;
  }
  return module;
}

}  // namespace hsc_compose
