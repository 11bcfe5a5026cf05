// SPDX-License-Identifier: GPL-2.0-or-later
// hsc_test.cpp: the HSC module structure check.
#include "tests/unit/assets/test_util.h"
#include "tools/assetlib/hsc_module.h"

namespace {

using assets_test::expect_error;

assets::Bytes module() {
  assets::Bytes m(assets::kHscSize, 0);
  for (size_t i = 0; i < assets::kHscUsedOrders; ++i)
    m[assets::kHscInstruments + i] = uint8_t(i % 8);
  for (size_t i = assets::kHscUsedOrders; i < assets::kHscOrderEntries; ++i)
    m[assets::kHscInstruments + i] = 0xFF;
  return m;
}

TEST(HscModule, WellFormedModulesPass) {
  EXPECT_NO_THROW(assets::check_hsc_module(module(), "m"));
  auto jump = module();
  jump[assets::kHscInstruments + 22] = 0x80 + 4;  // loop back to entry 4
  EXPECT_NO_THROW(assets::check_hsc_module(jump, "m"));
}

TEST(HscModule, BrokenStructureIsNamed) {
  const struct {
    size_t at;
    int value;
    size_t size;
    const char* message;
  } cases[] = {
      {0, -1, assets::kHscSize - 1, "exactly 10803 bytes; it has 10802"},
      {0, -1, assets::kHscSize + 128, "it has 10931"},
      {assets::kHscInstruments + 3, 8, assets::kHscSize, "order entry 3 (byte 1539) is 8"},
      {assets::kHscInstruments + 22, 0xFF, assets::kHscSize, "order entry 22"},
      {assets::kHscInstruments + 0, 0x80 + 23, assets::kHscSize, "order entry 0"},
      // The player's loader would take a jump past the eight patterns as the end mark.
      {assets::kHscInstruments + 22, 0x80 + 9, assets::kHscSize, "order entry 22 (byte 1558)"},
      // A jump onto a jump (here onto itself) would name no pattern to play.
      {assets::kHscInstruments + 5, 0x80 + 5, assets::kHscSize,
       "order entry 5 (byte 1541) is 133; it must name a pattern 0-7 or jump to an entry 0-7"},
      {assets::kHscInstruments + 23, 0, assets::kHscSize,
       "entry 23 (byte 1559) must be the end mark"},
  };
  for (const auto& c : cases) {
    auto m = module();
    if (c.value >= 0) m[c.at] = uint8_t(c.value);
    m.resize(c.size);
    expect_error([&] { assets::check_hsc_module(m, "m"); }, 0, 0, c.message);
  }
}

}  // namespace
