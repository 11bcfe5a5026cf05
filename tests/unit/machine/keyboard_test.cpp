// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/keyboard_test.cpp: BIOS queue, DOS key calls, the break key and port 0x60.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "tests/unit/machine/test_machine.h"

namespace pc_test {
namespace {

// Scripts keystrokes on the host, then runs a program that polls or reads them through the BIOS
// calls, the DOS calls or port 0x60. A scripted key is a character, a scan code and, where given,
// the time in milliseconds at which it arrives on the machine's clock, which counts microseconds.
// The BIOS and DOS calls draw on one queue, but DOS keeps the second half of an extended key for
// itself. The queue and the port's last code live in the machine and carry over from one run to
// the next.
class KeyboardTest : public ::testing::Test, public MachineFixture {};

TEST_F(KeyboardTest, DosReadGivesExtendedKeysAsZeroThenTheScanCode) {
  host.type(0, 0x48);     // Up
  host.type(0xE0, 0x50);  // grey Down
  host.type(0xE0, 0);     // the character 0xE0 typed on the numeric pad
  host.type('a', 0x1E);
  std::vector<uint8_t> codes;
  run([&] {
    for (int i = 0; i < 6; ++i) codes.push_back(dos_read_key());
  });
  // Four keys give six codes: Up and grey Down take two each, with 0xE0 turned into 0. The 0xE0
  // with scan code 0 is an ordinary character and takes one.
  EXPECT_EQ(codes, (std::vector<uint8_t>{0, 0x48, 0, 0x50, 0xE0, 'a'}));
  EXPECT_EQ(trace.named("key").size(), 6u) << "each code read is traced";
  EXPECT_EQ(trace.named("key")[1].fields, "\"code\":72");
}

TEST_F(KeyboardTest, BiosReadGivesScanAndAsciiTogether) {
  host.type(0xE0, 0x50);
  host.type('Q', 0x10);
  std::vector<uint16_t> codes;
  run([&] {
    codes.push_back(bios_read_key());
    codes.push_back(bios_read_key());
  });
  // The scan code is the high byte and the character the low one: 0x50 and 0xE0 give 0x50E0.
  // Unlike the DOS read, the BIOS read leaves 0xE0 as it is.
  EXPECT_EQ(codes, (std::vector<uint16_t>{0x50E0, 0x1051}));
}

// The status tests look without taking; a DOS test also sees the second half of an extended key.
TEST_F(KeyboardTest, StatusTestsDoNotConsume) {
  host.type(0, 0x3B);  // F1
  std::vector<bool> seen;
  run([&] {
    seen.push_back(bios_key_waiting());
    seen.push_back(bios_key_waiting());
    seen.push_back(dos_key_waiting());
    // Returns the 0 that announces an extended key. The key leaves the queue here, and its scan
    // code is kept for the next DOS read.
    dos_read_key();
    seen.push_back(bios_key_waiting());  // the queue is empty now
    seen.push_back(dos_key_waiting());   // but DOS still holds the scan code
    dos_read_key();
  });
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true, false, true}));
}

TEST_F(KeyboardTest, CtrlCThroughTheReadIsJustCode3) {
  host.type(3, 0x2E);
  uint8_t code = 0;
  // A status of 0 shows that the program ran to its end, where the same key met by dos_key_waiting
  // would have ended it with 130.
  const int status = run([&] { code = dos_read_key(); });
  EXPECT_EQ(status, 0);
  EXPECT_EQ(code, 3);
}

struct BreakCase {
  const char* what;
  bool ctrl_break;  // else Ctrl-C
};

inline std::ostream& operator<<(std::ostream& os, const BreakCase& c) { return os << c.what; }

class BreakKeyTest : public KeyboardTest, public ::testing::WithParamInterface<BreakCase> {};

// A field waiting with dos_key_waiting; the break key ends the program at once with 130.
TEST_P(BreakKeyTest, EndsTheProgramAtTheStatusTestAndTakesTheKey) {
  if (GetParam().ctrl_break) {
    host.press_break(2);
  } else {
    host.type(3, 0x2E, 2);
  }
  // Arrives one millisecond after the break key. If the break were ignored, this key would end the
  // wait and went_on would become true.
  host.type('x', 0x2D, 3);
  bool went_on = false;
  const int status = run([&] {
    while (!dos_key_waiting()) {
    }
    went_on = true;
  });
  EXPECT_EQ(status, 130) << GetParam().what;
  EXPECT_EQ(host.ended_status, 130);
  EXPECT_FALSE(went_on);
  EXPECT_FALSE(machine.key_waiting()) << "the break key was taken";
  // The program ended when the break key arrived at 2 ms, before the 'x' was due.
  EXPECT_EQ(machine.now_us(), 2000u);
}

INSTANTIATE_TEST_SUITE_P(Keys, BreakKeyTest,
                         ::testing::Values(BreakCase{"Ctrl-C", false},
                                           BreakCase{"Ctrl-Break", true}));

TEST_F(KeyboardTest, ABreakBehindAnotherKeyWaitsItsTurn) {
  host.type('a', 0x1E);
  host.type(3, 0x2E);
  uint8_t first = 0;
  const int status = run([&] {
    // With 'a' in front the test simply answers yes; the Ctrl-C behind it has no effect until it
    // is next.
    EXPECT_TRUE(dos_key_waiting());
    first = dos_read_key();
    dos_key_waiting();
    ADD_FAILURE() << "the Ctrl-C now next should have ended the program";
  });
  EXPECT_EQ(first, 'a');
  EXPECT_EQ(status, 130);
}

TEST_F(KeyboardTest, CtrlBreakEmptiesTheQueueAsTheBiosDoes) {
  host.type('a', 0x1E);
  host.press_break();
  // Differs from the expected 0, so a read that never happened would be noticed.
  uint16_t code = 0xFFFF;
  run([&] {
    // Lets both keys arrive before the read, so the break finds 'a' in the queue and throws it
    // out.
    delay_ms(1);
    code = bios_read_key();
  });
  EXPECT_EQ(code, 0) << "only the empty keystroke of the break is left";
  EXPECT_FALSE(machine.key_waiting());
}

// An empty test costs a BIOS poll's time; spinning on it lets the host wait for the key.
TEST_F(KeyboardTest, AnEmptyPollTakesTimeAndASpinWaitsForTheHost) {
  host.type(13, 0x1C, 5000);
  bool first = true;
  uint64_t after_first = 0;
  uint64_t when_seen = 0;
  run([&] {
    first = bios_key_waiting();
    after_first = clock_us();
    while (!bios_key_waiting()) {
    }
    // Exactly 5,000,000, although this is not a multiple of the 55 microseconds of an empty poll.
    // The spin was therefore carried to the key's arrival and not just stepped past it.
    when_seen = clock_us();
  });
  EXPECT_FALSE(first);
  EXPECT_EQ(after_first, 55u);
  EXPECT_EQ(when_seen, 5'000'000u);
}

TEST_F(KeyboardTest, AReadOnAnEmptyQueueWaitsForTheNextKey) {
  // Due at 750 ms, so the read below must return at 750,000 microseconds.
  host.type('z', 0x2C, 750);
  uint64_t when = 0;
  run([&] {
    dos_read_key();
    when = clock_us();
  });
  EXPECT_EQ(when, 750'000u);
}

// As headless-run ends such a run: its status and its message.
TEST_F(KeyboardTest, WaitingLoopsEndWhenTheHostEndsTheRun) {
  // No key is scripted, so none of these waits can be satisfied. The plus signs make the lambdas
  // function pointers of one type, which the list needs, as each lambda has a type of its own.
  for (auto wait : {+[] {
                      while (!dos_key_waiting()) {
                      }
                    },
                    +[] {
                      while (!bios_key_waiting()) {
                      }
                    },
                    +[] { bios_read_key(); }, +[] { dos_read_key(); }}) {
    EXPECT_EQ(run(wait), pc::HeadlessHost::kStatusKeysExhausted);
    ASSERT_FALSE(host.messages().empty());
    EXPECT_THAT(host.messages().back(), ::testing::HasSubstr("waits for a key"));
  }
  // One message for each of the four runs, which also shows that the machine can run again after
  // being ended this way.
  EXPECT_EQ(host.messages().size(), 4u);
}

// Keys pressed meanwhile wait in the queue in their order for the next read.
TEST_F(KeyboardTest, KeysPressedDuringAWaitStayQueuedInOrder) {
  host.type('h', 0x23, 10);
  host.type('i', 0x17, 20);
  std::vector<uint8_t> codes;
  run([&] {
    // Covers both arrivals, at 10 and 20 ms, so the two reads find their keys already queued.
    delay_ms(100);
    codes.push_back(dos_read_key());
    codes.push_back(dos_read_key());
  });
  EXPECT_EQ(codes, (std::vector<uint8_t>{'h', 'i'}));
}

TEST_F(KeyboardTest, AFullQueueDropsTheKeyAndRingsTheBell) {
  // Pressed straight on the machine with no program running, so nothing empties the queue. Each
  // key carries its number as the character, where 256 becomes 0 again, and scan code 1.
  for (int i = 0; i < 300; ++i)
    machine.press_key({pc::Key::None, 0, pc::Typed::Keystroke, {static_cast<uint8_t>(i), 1}});
  EXPECT_FALSE(trace.named("bell").empty());
  std::vector<uint16_t> codes;
  run([&] {
    while (bios_key_waiting()) codes.push_back(bios_read_key());
  });
  ASSERT_FALSE(codes.empty());
  EXPECT_LT(codes.size(), 300u) << "the queue has a bound";
  EXPECT_GE(codes.size(), 64u) << "a generous one: typed-ahead text fits";
  // The numbers must run on from 0 without a gap. Only low bytes are compared, as the character
  // cannot hold more.
  for (size_t i = 0; i < codes.size(); ++i)
    ASSERT_EQ(codes[i] & 0xFF, i & 0xFF) << "the first keys are kept, the last ones dropped";
}

TEST_F(KeyboardTest, Port60HoldsTheLastCodeAndLeavesTheQueue) {
  std::vector<uint8_t> seen;
  // Read before a key is pressed: 0x9C is Enter's scan code 0x1C with the release bit 0x80 set.
  run([&] { seen.push_back(inp(0x60)); });
  machine.press_key(*pc::key_for_ascii('a'));
  run([&] {
    seen.push_back(inp(0x60));
    // A second read gives the same code, since reading the port does not use it up.
    seen.push_back(inp(0x60));
  });
  // The release changes the port's code from 0x1E to 0x1E + 0x80 = 0x9E.
  machine.release_key(*pc::key_for_ascii('a'));
  run([&] { seen.push_back(inp(0x60)); });
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x9C, 0x1E, 0x1E, 0x9E})) << "starts on the Enter release";
  // The 'a' is still in the queue after the port reads and its own release.
  EXPECT_TRUE(machine.key_waiting());
}

}  // namespace
}  // namespace pc_test
