// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_hsc_module.h: the make-up of an HSC-Tracker module and its size read from
// it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pc::hsc {

constexpr size_t kInstrumentCount = 128;
constexpr size_t kInstrumentBytes = 12;
constexpr size_t kInstrumentsBytes = kInstrumentCount * kInstrumentBytes;  // 1,536
constexpr size_t kOrderEntries = 51;
constexpr size_t kHeaderBytes = kInstrumentsBytes + kOrderEntries;  // 1,587
constexpr size_t kRows = 64;
constexpr size_t kChannels = 9;
constexpr size_t kCellBytes = 2;                                  // note byte, effect byte
constexpr size_t kPatternBytes = kRows * kChannels * kCellBytes;  // 1,152
constexpr size_t kMaxPatterns = 50;                               // the player holds patterns 0-49
constexpr uint8_t kOrderEnd = 0xFF;
constexpr uint8_t kOrderJump = 0x80;      // 0x80 | n: continue at order entry n
constexpr uint8_t kOrderLastJump = 0xB1;  // the player takes anything above as the end
// AdPlug's loader reads only the first 28,800 bytes of pattern data, patterns 0-24: the rest of
// its table is left as the memory was.
constexpr size_t kLoadedPatterns = 25;
// The player's loader takes files of one whole pattern up to 50 (and one stray byte).
constexpr size_t kMinModuleBytes = kHeaderBytes + kPatternBytes;                     // 2,739
constexpr size_t kMaxModuleBytes = kHeaderBytes + kMaxPatterns * kPatternBytes + 1;  // 59,188

// How many patterns the order list plays. The list is read from its first entry up to the end
// mark: an entry below kMaxPatterns plays that pattern, 0x80-0xB1 is a jump and names none, and
// any other value ends the list as the end mark does. The module holds patterns 0 up to the
// highest one played, so their number is that index plus one (at least one: the player accepts
// no module without a pattern).
size_t pattern_count(const uint8_t* order_list);

// The whole module's length: instruments, order list, then pattern_count() patterns. Only the
// first kHeaderBytes are read.
size_t module_size(const uint8_t* module);

// Why a module cannot be played safely, and the byte that makes it so.
struct ModuleFault {
  size_t offset = 0;
  std::string message;
};

// Checks a whole module as the player will load and walk it. The player reads a pattern number
// at every song position it reaches without checking it: the first order entry after the end
// mark's wrap, and the entry a jump lands on, must both name a pattern, or the player reads far
// outside its pattern table. What it plays must be one of the patterns its loader reads
// (kLoadedPatterns), and an instrument change must name one of the 128 instruments. Every
// position that a wrap, a jump or a pattern's own Dx effects can reach is checked, and only
// those, so that bytes the player never reaches do not count. Nothing when it plays safely.
std::optional<ModuleFault> check_module(std::span<const uint8_t> module);

}  // namespace pc::hsc
