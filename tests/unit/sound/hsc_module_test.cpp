// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/hsc_module_test.cpp: a module's size read from its own order list.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "assets/bbsintro_assets.h"
#include "platform/sound/mixer_hsc_module.h"

namespace {

struct SizeCase {
  const char* what;
  std::vector<uint8_t> entries;  // the rest of the 51 entries is filled with fill
  uint8_t fill;
  size_t patterns;
};

class ModuleSize : public testing::TestWithParam<SizeCase> {};

TEST_P(ModuleSize, PatternsUpToTheHighestPlayed) {
  const SizeCase& c = GetParam();
  std::vector<uint8_t> module(pc::hsc::kHeaderBytes, 0);
  uint8_t* order = module.data() + pc::hsc::kInstrumentsBytes;
  std::fill(order, order + pc::hsc::kOrderEntries, c.fill);
  std::copy(c.entries.begin(), c.entries.end(), order);
  EXPECT_EQ(pc::hsc::pattern_count(order), c.patterns) << c.what;
  EXPECT_EQ(pc::hsc::module_size(module.data()), 1587 + c.patterns * 1152) << c.what;
}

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
  EXPECT_EQ(pc::hsc::module_size(intro_song), sizeof(intro_song));
}

}  // namespace
