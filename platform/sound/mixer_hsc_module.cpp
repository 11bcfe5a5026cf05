// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_hsc_module.cpp: reads an HSC-Tracker module's length from its order list.
#include "platform/sound/mixer_hsc_module.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <vector>

namespace pc::hsc {

size_t pattern_count(const uint8_t* order_list) {
  size_t highest_plus_one = 1;
  for (size_t i = 0; i < kOrderEntries; ++i) {
    const uint8_t entry = order_list[i];
    if (entry < kMaxPatterns) {
      highest_plus_one = std::max<size_t>(highest_plus_one, entry + 1u);
    } else if (entry < kOrderJump || entry > kOrderLastJump) {
      break;
    }
  }
  return highest_plus_one;
}

size_t module_size(const uint8_t* module) {
  return kHeaderBytes + pattern_count(module + kInstrumentsBytes) * kPatternBytes;
}

namespace {

constexpr size_t kSongPositions = 50;  // the player's song position counts modulo 50
constexpr uint8_t kSpeedJump = 0xD0;   // effect Dx: go on at order entry x + 1

std::string entry_name(size_t position) { return "order entry " + std::to_string(position); }

// What an order entry holds once the player has loaded it: a pattern it holds, a jump to an
// entry that names one of them, or else the end mark.
uint8_t loaded_entry(uint8_t entry, size_t patterns) {
  const size_t value = entry & 0x7Fu;
  return value <= 0x31 && value < patterns ? entry : kOrderEnd;
}

}  // namespace

std::optional<ModuleFault> check_module(std::span<const uint8_t> module) {
  if (module.size() < kMinModuleBytes)
    return ModuleFault{module.size(), "the file has " + std::to_string(module.size()) +
                                          " bytes; a module has at least " +
                                          std::to_string(kMinModuleBytes) + " (one pattern)"};
  if (module.size() > kMaxModuleBytes)
    return ModuleFault{kMaxModuleBytes, "the file has " + std::to_string(module.size()) +
                                            " bytes; a module has at most " +
                                            std::to_string(kMaxModuleBytes) + " (50 patterns)"};
  const size_t patterns = (module.size() - kHeaderBytes) / kPatternBytes;
  const uint8_t* order = module.data() + kInstrumentsBytes;
  if (pattern_count(order) > patterns) {
    for (size_t i = 0; i < kOrderEntries; ++i) {
      if (order[i] < kMaxPatterns && order[i] >= patterns)
        return ModuleFault{kInstrumentsBytes + i,
                           entry_name(i) + " names pattern " + std::to_string(order[i]) +
                               ", but the file holds " + std::to_string(patterns) +
                               " (it is cut short)"};
    }
  }
  std::array<uint8_t, kOrderEntries> song{};
  for (size_t i = 0; i < kOrderEntries; ++i) song[i] = loaded_entry(order[i], patterns);

  // Every song position the player can be at, from the first.
  std::bitset<kSongPositions> seen;
  std::vector<size_t> todo{0};
  seen.set(0);
  while (!todo.empty()) {
    const size_t at = todo.back();
    todo.pop_back();
    // The player's arrangement step: the end mark goes back to entry 0 and a jump to its
    // target; either way the entry it lands on is played as a pattern, unchecked.
    size_t played = at;
    if (song[at] > kOrderLastJump)
      played = 0;
    else if (song[at] & kOrderJump)
      played = song[at] & 0x7Fu;
    const uint8_t pattern = song[played];
    if (pattern & kOrderJump) {
      const std::string what = pattern > kOrderLastJump ? "the end mark" : "a jump";
      const std::string how = played == at ? "" : ", reached from " + entry_name(at) + ",";
      return ModuleFault{kInstrumentsBytes + played, entry_name(played) + how + " holds " +
                                                         std::to_string(order[played]) +
                                                         ", which the player takes for " + what +
                                                         ", where it needs a pattern to play"};
    }
    auto reach = [&](size_t position) {
      position %= kSongPositions;
      if (!seen.test(position)) {
        seen.set(position);
        todo.push_back(position);
      }
    };
    if (pattern >= kLoadedPatterns)
      return ModuleFault{kInstrumentsBytes + played, entry_name(played) + " plays pattern " +
                                                         std::to_string(pattern) +
                                                         "; the player loads only patterns 0-" +
                                                         std::to_string(kLoadedPatterns - 1)};
    reach(played + 1);
    const size_t base = kHeaderBytes + pattern * kPatternBytes;
    for (size_t cell = 0; cell < kRows * kChannels; ++cell) {
      const uint8_t note = module[base + cell * kCellBytes];
      const uint8_t effect = module[base + cell * kCellBytes + 1];
      if ((note & 0x80) && effect >= kInstrumentCount)
        return ModuleFault{base + cell * kCellBytes + 1,
                           "pattern " + std::to_string(pattern) + ", row " +
                               std::to_string(cell / kChannels) + ", channel " +
                               std::to_string(cell % kChannels) + " changes to instrument " +
                               std::to_string(effect) + "; there are 128 (0-127)"};
      if (!(note & 0x80) && (effect & 0xF0) == kSpeedJump) reach((effect & 0x0Fu) + 1);
    }
  }
  return std::nullopt;
}

}  // namespace pc::hsc
