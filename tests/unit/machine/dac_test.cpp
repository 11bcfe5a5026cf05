// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/dac_test.cpp: the DAC's ports: index and transfer state machine, mask, timing.
#include <gtest/gtest.h>

#include <array>
#include <ostream>

#include "tests/unit/machine/test_machine.h"

namespace pc_test {
namespace {

// Drives the DAC from inside a program through its ports: 0x3C8 sets the index for writing, 0x3C7
// the one for reading, 0x3C9 transfers one colour component at a time, and 0x3C6 holds the pixel
// mask. The index must be set before the data, as three transfers make one entry and then move the
// index on. Results are checked either by reading the ports back or by looking at the machine's
// table after the run.
class DacTest : public ::testing::Test, public MachineFixture {
 protected:
  using Rgb = std::array<uint8_t, 3>;
  // Looks into the table directly, without port reads that would take time and move the index.
  Rgb entry(int n) const { return video().dac[static_cast<size_t>(n)]; }
  // Static, so that programs written as lambdas without a capture can call it.
  static void put_data(std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) outp(0x3C9, v);
  }
};

TEST_F(DacTest, WritesLatchThreeTransfersAndAdvanceTheIndex) {
  run([] {
    outp(0x3C8, 10);
    // Entries 10 and 11 take six values; the 7 stays behind as the first third of entry 12, which
    // keeps its default.
    put_data({1, 2, 3, 4, 5, 6, 7});  // two entries and one transfer
  });
  EXPECT_EQ(entry(10), (Rgb{1, 2, 3}));
  EXPECT_EQ(entry(11), (Rgb{4, 5, 6}));
  EXPECT_EQ(entry(12), (Rgb{42, 0, 21})) << "an entry is stored only after its third transfer";
}

TEST_F(DacTest, AnIndexWriteDropsAHalfWrittenEntry) {
  run([] {
    outp(0x3C8, 5);
    outp(0x3C9, 9);
    outp(0x3C9, 9);
    // Without this restart the 11 would complete entry 5 as 9, 9, 11, and entry 6 would stay
    // unwritten.
    outp(0x3C8, 6);  // starts over at red
    put_data({11, 12, 13});
  });
  EXPECT_EQ(entry(5), (Rgb{42, 0, 42})) << "still the default";
  EXPECT_EQ(entry(6), (Rgb{11, 12, 13}));
}

TEST_F(DacTest, ReadsAfterWritesGiveTheValuesBackAndAdvance) {
  std::array<uint8_t, 6> read{};
  uint8_t index_after = 0;
  run([&] {
    outp(0x3C8, 200);
    put_data({10, 20, 30, 40, 50, 60});
    outp(0x3C7, 200);
    for (uint8_t& r : read) r = inp(0x3C9);
    // The index reads back through 0x3C8 even in read mode: it began at 200 and two complete
    // entries were read, hence 202.
    index_after = inp(0x3C8);
  });
  EXPECT_EQ(read, (std::array<uint8_t, 6>{10, 20, 30, 40, 50, 60}));
  EXPECT_EQ(index_after, 202);
}

TEST_F(DacTest, KeepsTheLowSixBitsAndWrapsTheIndexAt256) {
  Rgb wrapped{};
  run([&] {
    outp(0x3C8, 255);
    // Only value & 0x3F is kept: 0xFF gives 63, 0x40 gives 0 and 0x7F gives 63. The next three
    // values fall into entry 0, since 255 is followed by 0.
    put_data({0xFF, 0x40, 0x7F, 1, 2, 3});
    outp(0x3C7, 0);
    for (uint8_t& c : wrapped) c = inp(0x3C9);
  });
  EXPECT_EQ(entry(255), (Rgb{63, 0, 63}));
  EXPECT_EQ(wrapped, (Rgb{1, 2, 3}));
}

TEST_F(DacTest, TheLowByteOfAWideIndexSelectsTheEntry) {
  run([] {
    const int index = 300;
    // The cast keeps the low byte: 300 - 256 = 44.
    outp(0x3C8, static_cast<uint8_t>(index));
    put_data({7, 8, 9});
  });
  EXPECT_EQ(entry(44), (Rgb{7, 8, 9}));
}

TEST_F(DacTest, StatePortTellsReadFromWriteMode) {
  // 0xAA is neither of the two expected answers, so a read that left the variable alone would
  // show.
  uint8_t after_write_index = 0xAA, after_read_index = 0xAA;
  run([&] {
    outp(0x3C8, 1);
    after_write_index = inp(0x3C7);
    outp(0x3C7, 1);
    after_read_index = inp(0x3C7);
  });
  EXPECT_EQ(after_write_index, 0);
  EXPECT_EQ(after_read_index, 3);
}

TEST_F(DacTest, PixelMaskIsKeptAndBumpsTheGeneration) {
  uint8_t read_back = 0;
  const uint64_t before = machine.video_generation();
  run([&] {
    outp(0x3C6, 0x0F);
    read_back = inp(0x3C6);
  });
  EXPECT_EQ(read_back, 0x0F);
  EXPECT_EQ(video().pixel_mask, 0x0F);
  EXPECT_GT(machine.video_generation(), before);
}

TEST_F(DacTest, EveryAccessCostsOneMicrosecondOthersNothing) {
  uint64_t after_dac = 0, after_other = 0;
  run([&] {
    // No index is set first, because only the time counts here: 2500 writes and the three reads
    // below, at one microsecond each, make 2503.
    for (int i = 0; i < 2500; ++i) outp(0x3C9, 1);  // more than one hand-over to the host
    inp(0x3C6);
    inp(0x3C7);
    inp(0x3C8);
    after_dac = clock_us();
    // These ports are outside the DAC and must leave the clock at 2503.
    inp(0x60);
    inp(0x378);
    outp(0x378, 1);
    after_other = clock_us();
  });
  EXPECT_EQ(after_dac, 2503u);
  EXPECT_EQ(after_other, 2503u);
  EXPECT_EQ(machine.now_us(), 2503u) << "owed port time reaches the host by the end";
}

TEST_F(DacTest, UnusedPortsReadFF) {
  uint8_t value = 0;
  run([&] { value = inp(0x2F8); });
  EXPECT_EQ(value, 0xFF);
}

struct DefaultEntry {
  int index;
  std::array<uint8_t, 3> rgb;
};

inline std::ostream& operator<<(std::ostream& os, const DefaultEntry& e) {
  return os << "entry " << e.index;
}

class DefaultDacTest : public DacTest, public ::testing::WithParamInterface<DefaultEntry> {};

// The entries behind the 16 text colours and around the edges of the EGA block.
TEST_P(DefaultDacTest, StartsWithTheEgaColoursOfTheFirst64Entries) {
  // Runs no program: the table must be in place before one starts.
  EXPECT_EQ(entry(GetParam().index), GetParam().rgb);
}

// For the first 64 entries, bits 0 to 2 of the index add 42 to blue, green and red, and bits 3 to
// 5 add 21 in the same order. Entry 20 is 16 + 4, so it has red 42 and green 21. Entry 57 is 32 +
// 16 + 8 + 1, so it has 21, 21 and a blue of 21 + 42 = 63.
INSTANTIATE_TEST_SUITE_P(
    Entries, DefaultDacTest,
    ::testing::Values(DefaultEntry{0, {0, 0, 0}}, DefaultEntry{1, {0, 0, 42}},
                      DefaultEntry{2, {0, 42, 0}}, DefaultEntry{4, {42, 0, 0}},
                      DefaultEntry{5, {42, 0, 42}}, DefaultEntry{7, {42, 42, 42}},
                      DefaultEntry{20, {42, 21, 0}}, DefaultEntry{56, {21, 21, 21}},
                      DefaultEntry{57, {21, 21, 63}}, DefaultEntry{62, {63, 63, 21}},
                      DefaultEntry{63, {63, 63, 63}}, DefaultEntry{64, {0, 0, 0}},
                      DefaultEntry{255, {0, 0, 0}}));

}  // namespace
}  // namespace pc_test
