// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/timing_test.cpp: waits on absolute deadlines and the retrace schedule.
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/unit/machine/test_machine.h"

namespace pc_test {
namespace {

class TimingTest : public ::testing::Test, public MachineFixture {};

TEST_F(TimingTest, ManyWaitsAddUpExactly) {
  uint64_t after_ms = 0, after_us = 0;
  run([&] {
    for (int i = 0; i < 10'000; ++i) delay_ms(15);
    after_ms = clock_us();
    for (int i = 0; i < 10'000; ++i) bios_wait_us(3000);
    after_us = clock_us();
    bios_cancel_event_wait();
  });
  EXPECT_EQ(after_ms, 150'000'000u);
  EXPECT_EQ(after_us, 180'000'000u);
  EXPECT_EQ(machine.now_us(), 180'000'000u);
}

// Time spent in port traffic or waiting for a key comes on top of the waits, never off them.
TEST_F(TimingTest, TimeSpentOutsideWaitsIsNotGivenBack) {
  host.type('k', 0x25, 1000);
  std::vector<uint64_t> seen;
  run([&] {
    delay_ms(1);
    outp(0x3C8, 0);
    for (int i = 0; i < 300; ++i) outp(0x3C9, 0);
    delay_ms(1);
    seen.push_back(clock_us());
    dos_read_key();
    delay_ms(10);
    seen.push_back(clock_us());
  });
  EXPECT_EQ(seen, (std::vector<uint64_t>{1000 + 301 + 1000, 1'010'000}));
}

TEST_F(TimingTest, ZeroWaitsTakeNoTime) {
  uint64_t after = 1;
  run([&] {
    delay_ms(0);
    bios_wait_us(0);
    after = clock_us();
  });
  EXPECT_EQ(after, 0u);
}

struct RefreshCase {
  uint8_t mode;
  uint64_t mHz;
};

inline std::ostream& operator<<(std::ostream& os, const RefreshCase& c) {
  return os << "mode " << int{c.mode};
}

class RetraceTest : public TimingTest, public ::testing::WithParamInterface<RefreshCase> {
 protected:
  // Retrace n starts at n * 10^9 / mHz us after the mode set; the bit stays up 64 us.
  static uint64_t start_of(uint64_t n, uint64_t mHz) { return n * 1'000'000'000ULL / mHz; }
};

// The programs' wait: until bit 3 is up, then until it is down again.
void wait_retrace() {
  while (!(inp(0x3DA) & 8)) {
  }
  while (inp(0x3DA) & 8) {
  }
}

TEST_P(RetraceTest, EachWaitReturnsJustAfterTheNextRetraceEnds) {
  const RefreshCase c = GetParam();
  std::vector<uint64_t> ends;
  run([&] {
    bios_set_video_mode(c.mode);
    for (int frame = 0; frame < 1000; ++frame) {
      wait_retrace();
      ends.push_back(clock_us());
    }
  });
  ASSERT_EQ(ends.size(), 1000u);
  for (uint64_t n : {1u, 2u, 500u, 1000u})
    EXPECT_EQ(ends[n - 1], start_of(n, c.mHz) + 64 + 1) << "frame " << n;
  EXPECT_EQ(machine.refresh_period_ns(), 1'000'000'000'000ULL / c.mHz);
}

TEST_P(RetraceTest, FrameWorkOfLessThanARefreshKeepsTheSchedule) {
  const RefreshCase c = GetParam();
  uint64_t end = 0;
  run([&] {
    bios_set_video_mode(c.mode);
    for (int frame = 0; frame < 100; ++frame) {
      wait_retrace();
      bios_wait_us(3000);  // the frame's own pauses
      outp(0x3C8, 1);
      for (int i = 0; i < 3; ++i) outp(0x3C9, 5);
    }
    end = clock_us();
  });
  EXPECT_EQ(end, start_of(100, c.mHz) + 64 + 1 + 3000 + 4);
}

// The spin rule: a read with no time passed since a read that saw the same bit jumps to the
// bit's next edge; a read after other time passed just looks.
TEST_P(RetraceTest, ASecondReadWithNoTimeBetweenJumpsToTheEdge) {
  const RefreshCase c = GetParam();
  std::vector<std::pair<uint8_t, uint64_t>> reads;
  auto read = [&] {
    const uint8_t v = inp(0x3DA);
    reads.push_back({v, clock_us()});
  };
  run([&] {
    bios_set_video_mode(c.mode);
    bios_wait_us(100);
    read();
    bios_wait_us(100);
    read();
    read();
    read();
  });
  const uint64_t start = start_of(1, c.mHz);
  ASSERT_EQ(reads.size(), 4u);
  EXPECT_EQ(reads[0], (std::pair<uint8_t, uint64_t>{0, 101}));
  EXPECT_EQ(reads[1], (std::pair<uint8_t, uint64_t>{0, 202})) << "time passed: no jump";
  EXPECT_EQ(reads[2], (std::pair<uint8_t, uint64_t>{9, start + 1})) << "bits 3 and 0 up";
  EXPECT_EQ(reads[3], (std::pair<uint8_t, uint64_t>{0, start + 64 + 1}));
}

TEST_P(RetraceTest, HostsSeeTheModesSchedule) {
  const RefreshCase c = GetParam();
  run([&] { bios_set_video_mode(c.mode); });
  EXPECT_EQ(machine.next_retrace_start_us(0), start_of(1, c.mHz));
  EXPECT_EQ(machine.next_retrace_start_us(start_of(1, c.mHz)), start_of(2, c.mHz))
      << "strictly after";
  EXPECT_EQ(machine.next_retrace_start_us(start_of(7, c.mHz) - 1), start_of(7, c.mHz));
}

INSTANTIATE_TEST_SUITE_P(Modes, RetraceTest,
                         ::testing::Values(RefreshCase{3, pc::kRefreshMode3_mHz},
                                           RefreshCase{0x26, pc::kRefreshMode26_mHz}));

TEST_F(TimingTest, AModeSetRestartsTheRefreshScheduleAtItsTime) {
  uint64_t end = 0;
  run([&] {
    bios_wait_us(5000);
    bios_set_video_mode(0x26);
    wait_retrace();
    end = clock_us();
  });
  EXPECT_EQ(end, 5000 + 1'000'000'000ULL / pc::kRefreshMode26_mHz + 64 + 1);
}

TEST(VirtualTime, MillisecondsAreWrittenExactly) {
  EXPECT_EQ(pc::format_ms(0), "0");
  EXPECT_EQ(pc::format_ms(1'750'000), "1750");
  EXPECT_EQ(pc::format_ms(12'500), "12.5");
  EXPECT_EQ(pc::format_ms(1), "0.001");
  EXPECT_EQ(pc::format_ms(20'018'480), "20018.48");
}

}  // namespace
}  // namespace pc_test
