// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/hsc_module_test.cpp: a module's size read from its own order list, and the
// check that keeps from the player every module it would walk out of its tables in.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <vector>

#include "assets/bbsintro_assets.h"
#include "platform/sound/mixer_hsc_module.h"
#include "platform/sound/mixer_music.h"

namespace {

// One order list and the number of patterns it should imply. The entries may not be more than 51,
// because the test copies them without a check.
struct SizeCase {
  const char* what;
  std::vector<uint8_t> entries;  // the rest of the 51 entries is filled with fill
  uint8_t fill;
  size_t patterns;
};

class ModuleSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ModuleSize, PatternsUpToTheHighestPlayed) {
  const SizeCase& c = GetParam();
  // Only the header is allocated, with no pattern data after it, so the size has to come from the
  // order list alone.
  std::vector<uint8_t> module(pc::hsc::kHeaderBytes, 0);
  uint8_t* order = module.data() + pc::hsc::kInstrumentsBytes;
  // Fill first, then copy over it: the fill decides what follows the listed entries, an end mark
  // or, in one case, more patterns.
  std::fill(order, order + pc::hsc::kOrderEntries, c.fill);
  std::copy(c.entries.begin(), c.entries.end(), order);
  EXPECT_EQ(pc::hsc::pattern_count(order), c.patterns) << c.what;
  // 1587 is 1536 bytes of instruments and 51 order entries. A highest pattern of 7 means 8
  // patterns: 1587 + 8 * 1152 = 10803.
  EXPECT_EQ(pc::hsc::module_size(module.data()), 1587 + c.patterns * 1152) << c.what;
}

// The size follows the highest pattern number before the end, plus one. In {0, 0xB1} the low bits
// of the jump are 0x31 = 49; counting them as a pattern would give 50 instead of 1. In {2, 0x40,
// 6} the 0x40 ends the list, so the 6 is ignored and 3 patterns remain.
INSTANTIATE_TEST_SUITE_P(
    OrderLists, ModuleSize,
    testing::Values(SizeCase{"in order", {0, 1, 2, 0xFF}, 0xFF, 3},
                    SizeCase{"highest first, repeats", {7, 0, 3, 7, 2, 0xFF}, 0xFF, 8},
                    SizeCase{"entries after the end mark do not count", {1, 0xFF, 9}, 0xFF, 2},
                    SizeCase{"a jump names no pattern", {0, 2, 0x85, 0xFF}, 0xFF, 3},
                    SizeCase{
                        "a jump to a high entry is not pattern 0x31", {0, 0xB1, 0xFF}, 0xFF, 1},
                    SizeCase{"no end mark: all 51 entries", {0, 4}, 1, 5},
                    SizeCase{"a value the player cannot hold ends the list", {2, 0x40, 6}, 0xFF, 3},
                    SizeCase{"the last pattern the player holds", {49, 0xFF}, 0xFF, 50},
                    SizeCase{"an empty list still holds one pattern", {}, 0xFF, 1}));

TEST(ModuleSizeOfTheTune, IsTheSizeOfTheEmbeddedModule) {
  // The array's real length comes from the compiler, so the two sides are found independently.
  EXPECT_EQ(pc::hsc::module_size(intro_song), sizeof(intro_song));
}

// The tune, changed by edit: what the check says of it.
struct CheckCase {
  const char* what;
  // A plain function pointer, so the lambdas in the table cannot capture anything. Each one
  // changes the module it is handed in place.
  void (*edit)(std::vector<uint8_t>&);
  std::optional<size_t> fault_at;  // nothing: the module plays safely
  const char* message_part = "";
};

// Offsets into a module: the order list follows the instruments, and the patterns follow the order
// list.
constexpr size_t kOrder = pc::hsc::kInstrumentsBytes;
constexpr size_t kPatterns = pc::hsc::kHeaderBytes;

// An order list of its own: the entries, the rest end marks.
void set_order(std::vector<uint8_t>& m, std::initializer_list<uint8_t> entries) {
  // Clearing the whole list first removes the tune's own entries, which would otherwise stay
  // behind the new ones.
  std::fill(m.begin() + kOrder, m.begin() + kPatterns, pc::hsc::kOrderEnd);
  std::copy(entries.begin(), entries.end(), m.begin() + kOrder);
}

// Pattern p, row r, channel c: its note and effect bytes.
void set_cell(std::vector<uint8_t>& m, size_t p, size_t r, size_t c, uint8_t note, uint8_t effect) {
  // Pattern 2, row 5, channel 3 lies 2 * 1152 + (5 * 9 + 3) * 2 = 2400 bytes into the patterns.
  // The position is not checked, so a case that needs more patterns must resize the module first.
  const size_t at = kPatterns + p * pc::hsc::kPatternBytes + (r * 9 + c) * 2;
  m[at] = note;
  m[at + 1] = effect;
}

class ModuleCheck : public testing::TestWithParam<CheckCase> {};

TEST_P(ModuleCheck, RefusesWhatThePlayerWouldWalkOutOfItsTablesIn) {
  const CheckCase& c = GetParam();
  // Each case edits its own copy, so no change carries over to the next.
  std::vector<uint8_t> module(intro_song, intro_song + sizeof intro_song);
  c.edit(module);
  const auto fault = pc::hsc::check_module(module);
  // This has to be an ASSERT: fault_at is dereferenced below, which is allowed only if both sides
  // agree that there is a fault.
  ASSERT_EQ(fault.has_value(), c.fault_at.has_value()) << c.what;
  if (fault) {
    EXPECT_EQ(fault->offset, *c.fault_at) << c.what << ": " << fault->message;
    EXPECT_NE(fault->message.find(c.message_part), std::string::npos) << fault->message;
  }
  // The player itself takes no module that the check refuses.
  pc::MusicPlayer player(44100);
  // start() must refuse exactly the modules that check_module() faults, and take the others.
  EXPECT_EQ(player.start(module), !fault) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Modules, ModuleCheck,
    testing::Values(
        CheckCase{"the tune as built", [](std::vector<uint8_t>&) {}, std::nullopt},
        CheckCase{"first entry 100, read as the end mark",
                  [](std::vector<uint8_t>& m) { m[kOrder] = 100; }, kOrder,
                  "order entry 0 holds 100, which the player takes for the end mark"},
        CheckCase{"first entry 60", [](std::vector<uint8_t>& m) { m[kOrder] = 60; }, kOrder},
        CheckCase{"first entry 0xB5", [](std::vector<uint8_t>& m) { m[kOrder] = 0xB5; }, kOrder},
        CheckCase{"a pattern the file does not hold, first",
                  [](std::vector<uint8_t>& m) { m[kOrder] = 8; }, kOrder, "cut short"},
        CheckCase{"an order list of jumps only",
                  [](std::vector<uint8_t>& m) {
                    // Entry 0 is itself a jump here, and the fault is reported there, before any
                    // jump is followed.
                    std::fill(m.begin() + kOrder, m.begin() + kPatterns, 0x80);
                  },
                  kOrder, "a jump"},
        CheckCase{"a jump onto a jump",
                  [](std::vector<uint8_t>& m) {
                    // Entry 2 jumps to entry 3, which is a jump again. The fault is placed at the
                    // target, entry 3, and the message also names the entry that led there.
                    set_order(m, {0, 1, 0x83, 0x80});
                  },
                  kOrder + 3, "order entry 3, reached from order entry 2,"},
        CheckCase{"a jump onto a pattern loops safely",
                  [](std::vector<uint8_t>& m) {
                    // Entry 2 jumps back to entry 1, which holds a pattern. The check must end on
                    // this loop and find no fault.
                    set_order(m, {0, 1, 0x81});
                  },
                  std::nullopt},
        CheckCase{"a jump onto the end mark",
                  [](std::vector<uint8_t>& m) {
                    // Entry 1 jumps to entry 2, the end mark. As with a jump onto a jump, the
                    // target is at fault and not the jump.
                    set_order(m, {0, 0x82, 0xFF});
                  },
                  kOrder + 2},
        CheckCase{"a jump to a pattern the file does not hold counts as the end",
                  [](std::vector<uint8_t>& m) {
                    // The tune holds patterns 0 to 7, and the jump's low bits are 8, one past
                    // them. Entry 8 is an end mark as well, yet no fault is expected, unlike the
                    // case before.
                    set_order(m, {0, 0x88});
                  },
                  std::nullopt},
        CheckCase{"a bad jump after the end mark is never reached",
                  [](std::vector<uint8_t>& m) {
                    // Entry 3 would jump to the end mark in entry 1, but play ends at entry 1 and
                    // nothing else leads to entry 3.
                    set_order(m, {0, 0xFF, 0xFF, 0x81});
                  },
                  std::nullopt},
        CheckCase{"a Dx effect reaches it",
                  [](std::vector<uint8_t>& m) {
                    // The same list as in the case before; the effect below adds the missing way
                    // in. The jump in entry 3 then lands on the end mark in entry 1, which is
                    // where the fault is reported.
                    set_order(m, {0, 0xFF, 0xFF, 0x81});
                    set_cell(m, 0, 10, 4, 0, 0xD2);  // on at entry 3
                  },
                  kOrder + 1, "reached from order entry 3"},
        CheckCase{"a pattern the player's loader leaves unread",
                  [](std::vector<uint8_t>& m) {
                    // 26 patterns, 0 to 25, so pattern 25 is in the file and the only thing
                    // against it is the loader's limit. The added patterns are zeros.
                    m.resize(kPatterns + 26 * 1152);
                    set_order(m, {0, 25});
                  },
                  kOrder + 1,
                  "order entry 1 plays pattern 25; the player loads only patterns 0-24"},
        CheckCase{"the last pattern it loads",
                  [](std::vector<uint8_t>& m) {
                    m.resize(kPatterns + 26 * 1152);
                    // One below the refused number, with the same file size, which fixes the limit
                    // between 24 and 25.
                    set_order(m, {0, 24});
                  },
                  std::nullopt},
        CheckCase{"an instrument past the 128",
                  [](std::vector<uint8_t>& m) { set_cell(m, 2, 5, 3, 0x80, 200); },
                  kPatterns + 2 * 1152 + (5 * 9 + 3) * 2 + 1,
                  "pattern 2, row 5, channel 3 changes to instrument 200"},
        CheckCase{"the last instrument",
                  [](std::vector<uint8_t>& m) { set_cell(m, 2, 5, 3, 0x80, 127); }, std::nullopt},
        CheckCase{"a bad instrument in a pattern never played",
                  [](std::vector<uint8_t>& m) {
                    // Only patterns 0 and 1 are played, so the instrument 255 put into pattern 5
                    // must not count.
                    set_order(m, {0, 1});
                    set_cell(m, 5, 0, 0, 0x80, 255);
                  },
                  std::nullopt},
        CheckCase{"less than one whole pattern", [](std::vector<uint8_t>& m) { m.resize(2738); },
                  2738, "at least 2739"},
        CheckCase{"more than fifty patterns", [](std::vector<uint8_t>& m) { m.resize(59189); },
                  59188, "at most 59188"}));

}  // namespace
