// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/host/core/realtime_loop_test.cpp: the real-time hosts' loop on a clock of the test's
// own: the host's wait asked for the time to the next thing due, input delivered up to the lesser
// of now and the deadline, lost time dropped, the short waits run ahead.
#include "platform/host/core/realtime_loop.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace {

uint64_t g_wall_us = 0;                          // the test's monotonic clock
constexpr uint64_t kWallAtStart_us = 1'000'000;  // machine time 0
uint64_t wall_us() { return g_wall_us; }

class IdleHost final : public pc::Host {
 public:
  void advance_to(pc::Machine& m, uint64_t t) override { m.set_clock_us(t); }
  void wait_for_key(pc::Machine&) override {}
  void program_ended(pc::Machine&, int) override {}
};

// A host side that logs each step; its wait lets the test's clock run for the timeout, or until
// a key "arrives" at machine time key_at_us.
class LogIo final : public pc::RealtimeIo {
 public:
  void start(pc::Machine&) override { log.push_back("start"); }
  bool deliver(pc::Machine& m, uint64_t upto_us, uint64_t now_us) override {
    log.push_back("deliver " + std::to_string(upto_us) + " at " + std::to_string(now_us));
    if (key_at_us && *key_at_us <= upto_us) {
      m.press_key(pc::pc_key(pc::Key::A));
      key_at_us.reset();
      return true;
    }
    return false;
  }
  void present(pc::Machine&, uint64_t now_us) override {
    log.push_back("present " + std::to_string(now_us));
    if (due_us <= now_us) due_us = UINT64_MAX;  // shown
  }
  uint64_t next_due_us(const pc::Machine&) const override { return due_us; }
  void wait(pc::Machine&, std::optional<uint64_t> timeout_us) override {
    log.push_back(timeout_us ? "wait " + std::to_string(*timeout_us) : "wait");
    if (!timeout_us) {
      g_wall_us = kWallAtStart_us + *key_at_us;
    } else {
      g_wall_us += *timeout_us + late_us;
    }
  }
  uint64_t run_ahead_us() const override { return ahead_us; }

  std::vector<std::string> log;
  uint64_t due_us = UINT64_MAX;
  uint64_t late_us = 0;  // each sleep overshoots by this much
  uint64_t ahead_us = 0;
  std::optional<uint64_t> key_at_us;
};

class RealtimeLoopTest : public testing::Test {
 protected:
  RealtimeLoopTest() { g_wall_us = kWallAtStart_us; }
  IdleHost host_;
  pc::Machine machine_{host_};
  LogIo io_;
  pc::RealtimeLoop loop_{io_, &wall_us};
};

TEST_F(RealtimeLoopTest, SleepsToTheDeadlineAndToWhatIsDueBeforeIt) {
  io_.due_us = 4'000;  // a refresh to present, say
  loop_.advance_to(machine_, 10'000);
  EXPECT_EQ(io_.log, (std::vector<std::string>{"start", "deliver 0 at 0", "present 0", "wait 4000",
                                               "deliver 4000 at 4000", "present 4000", "wait 6000",
                                               "deliver 10000 at 10000", "present 10000"}));
  EXPECT_EQ(machine_.now_us(), 10'000u);
}

TEST_F(RealtimeLoopTest, AnOversleptWaitDeliversOnlyUpToTheDeadline) {
  io_.late_us = 3'000;
  loop_.advance_to(machine_, 10'000);
  EXPECT_EQ(io_.log.back(), "present 13000");
  EXPECT_EQ(io_.log[io_.log.size() - 2], "deliver 10000 at 13000");
  EXPECT_EQ(machine_.now_us(), 10'000u);
}

TEST_F(RealtimeLoopTest, AProgramFarBehindLosesTheTimeInsteadOfRacing) {
  loop_.advance_to(machine_, 1'000);
  g_wall_us += 5'000'000;  // stopped for five seconds
  loop_.advance_to(machine_, 2'000);
  // The clock now stands at the deadline: the next wait sleeps its whole length again.
  EXPECT_EQ(loop_.clock().machine_now(), 2'000u);
  io_.log.clear();
  loop_.advance_to(machine_, 12'000);
  EXPECT_EQ(io_.log[2], "wait 10000");
  // Behind by less than the bound, the program catches up without sleeping.
  g_wall_us += pc::RealtimeClock::kMaxLag_us;
  io_.log.clear();
  loop_.advance_to(machine_, 13'000);
  EXPECT_EQ(io_.log, (std::vector<std::string>{"deliver 13000 at 262000", "present 262000"}));
}

TEST_F(RealtimeLoopTest, AShortWaitWithNothingDueRunsAheadOnlyWhereTheHostAllows) {
  io_.ahead_us = 20'000;
  loop_.advance_to(machine_, 15'000);
  EXPECT_EQ(io_.log, (std::vector<std::string>{"start"}));
  EXPECT_EQ(machine_.now_us(), 15'000u);
  io_.due_us = 16'000;  // something due inside the wait: it is slept
  loop_.advance_to(machine_, 18'000);
  EXPECT_EQ(io_.log[3], "wait 16000");
}

TEST_F(RealtimeLoopTest, WaitingForAKeySleepsWithoutTimeoutUntilOneComes) {
  io_.key_at_us = 7'000;
  loop_.wait_for_key(machine_);
  EXPECT_EQ(io_.log, (std::vector<std::string>{"start", "deliver 0 at 0", "present 0", "wait",
                                               "deliver 7000 at 7000", "present 7000"}));
  EXPECT_TRUE(machine_.key_waiting());
}

}  // namespace
