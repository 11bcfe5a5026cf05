// SPDX-License-Identifier: GPL-2.0-or-later
// Stamps of a host's input placed on the machine clock, and the keys that fall due taken in
// order.
#include "platform/host/core/key_stamps.h"

#include <gtest/gtest.h>

#include <deque>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// A host that nothing asks of: the keys are given the machine directly.
struct NoHost final : Host {
  void advance_to(Machine& m, uint64_t t) override { m.set_clock_us(t); }
  void wait_for_key(Machine&) override {}
  void program_ended(Machine&, int) override {}
};

uint64_t g_wall_us = 0;
uint64_t test_wall() { return g_wall_us; }

TimedKey stamped(uint64_t monotonic_us, char c, bool release = false) {
  return {monotonic_us, {*key_for_ascii(static_cast<uint8_t>(c)), release}};
}

TEST(KeyStamps, StampsLandOnTheMachineClockByOneOffset) {
  g_wall_us = 5'000'000;
  RealtimeClock clock(&test_wall);
  clock.start(1'000);  // machine time 1 ms at wall time 5 s
  g_wall_us += 20'000;
  const StampMapping mapping(clock);
  EXPECT_EQ(mapping.machine_us(5'010'000), 11'000u);
  EXPECT_EQ(mapping.machine_us(4'000'000), 0u);  // before the machine's start
  EXPECT_EQ(mapping.latest_stamp_due_by(11'000), 5'010'000u);
  // An event is never later than the time it is delivered by.
  EXPECT_EQ(mapping.event(stamped(5'030'000, 'a'), 20'000).t_us, 20'000u);

  // A machine clock ahead of the wall clock: a time before the offset has no stamp due by it.
  g_wall_us = 0;
  RealtimeClock ahead(&test_wall);
  ahead.start(10'000'000);
  EXPECT_FALSE(StampMapping(ahead).latest_stamp_due_by(5'000'000).has_value());
  EXPECT_EQ(StampMapping(ahead).latest_stamp_due_by(10'000'000), 0u);
}

TEST(KeyStamps, OnlyTheKeysDueAreTakenAndTheyKeepTheirOrder) {
  g_wall_us = 0;
  RealtimeClock clock(&test_wall);
  clock.start(0);
  std::deque<TimedKey> keys = {stamped(1'000, 'a'), stamped(2'000, 'b'), stamped(51'000, 'a', true),
                               stamped(52'000, 'c')};
  KeyEvents events;
  take_due_keys(keys, StampMapping(clock), 10'000, events);
  ASSERT_EQ(keys.size(), 2u);  // the release and the key after it wait
  EXPECT_EQ(keys.front().monotonic_us, 51'000u);
  NoHost host;
  Machine machine(host);
  const KeyEvents::Delivered delivered = events.deliver(machine, 10'000);
  EXPECT_EQ(delivered.events, 2u);
  EXPECT_EQ(delivered.keystrokes, 2u);
  EXPECT_EQ(machine.now_us(), 2'000u);  // the clock moved to the last key's time
}

TEST(KeyStamps, AKeyTakenAfterTheClockDroppedTimeNeverPassesOneBeforeIt) {
  g_wall_us = 0;
  RealtimeClock clock(&test_wall);
  clock.start(0);
  KeyEvents events;
  std::deque<TimedKey> keys = {stamped(1'000, 'a')};
  take_due_keys(keys, StampMapping(clock), 1'000, events);  // held back: the queue is busy
  // The program fell a second behind and the clock dropped the time: a stamp taken now lands
  // before the key already waiting, yet it must come after it.
  g_wall_us = 1'000'000;
  clock.limit_lag(0);
  keys = {stamped(2'000, 'b')};
  take_due_keys(keys, StampMapping(clock), 1'000, events);
  NoHost host;
  Machine machine(host);
  events.deliver(machine, 1'000);
  EXPECT_EQ(machine.keyboard_port(), make_codes(*key_for_ascii('b')).back());
}

}  // namespace
}  // namespace pc
