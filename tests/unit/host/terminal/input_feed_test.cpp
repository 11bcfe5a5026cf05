// SPDX-License-Identifier: GPL-2.0-or-later
// Timed delivery of terminal keys to the machine: keystrokes and port 0x60 codes at their own
// time, releases kKeyHold_us later or as the terminal reports them, a lone Esc after its timeout,
// replies kept away from the keyboard.
#include "platform/host/terminal/input_feed.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/host.h"
#include "platform/machine/machine.h"
#include "platform/machine/machine_state.h"

namespace pc::terminal {
namespace {

class StillHost final : public Host {
 public:
  void advance_to(Machine& m, uint64_t t) override { m.set_clock_us(t); }
  void wait_for_key(Machine&) override {}
  void program_ended(Machine&, int) override {}
};

class Feed : public testing::Test {
 protected:
  void push(InputFeed& f, const std::string& bytes, uint64_t t) {
    f.push(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), t);
  }
  uint8_t port() { return machine_.state().keyboard.port60; }
  std::vector<std::pair<int, int>> queue() {
    std::vector<std::pair<int, int>> out;
    for (const auto& k : machine_.state().keyboard.queue) out.emplace_back(k.ascii, k.scan);
    return out;
  }

  StillHost host_;
  Machine machine_{host_};
};

TEST_F(Feed, PressNowReleaseAHoldLater) {
  InputFeed f(InputCharset::Utf8, false);
  push(f, "a", 5'000);
  EXPECT_EQ(f.next_event_us(machine_), 5'000u);
  EXPECT_TRUE(f.deliver(machine_, 5'000));
  EXPECT_EQ(machine_.now_us(), 5'000u);
  EXPECT_EQ(port(), 0x1E);
  EXPECT_EQ(queue(), (std::vector<std::pair<int, int>>{{'a', 0x1E}}));
  EXPECT_EQ(f.next_event_us(machine_), 5'000 + kKeyHold_us);
  EXPECT_FALSE(f.deliver(machine_, 5'000 + kKeyHold_us - 1));
  EXPECT_EQ(port(), 0x1E);  // still down for a frame that looks now
  EXPECT_FALSE(f.deliver(machine_, 200'000));
  EXPECT_EQ(machine_.now_us(), 5'000 + kKeyHold_us);  // the release at its own time
  EXPECT_EQ(port(), 0x9E);
}

TEST_F(Feed, ReleasesStayInTimeOrder) {
  InputFeed f(InputCharset::Utf8, false);
  push(f, "a", 0);
  push(f, "s", kKeyHold_us / 2);
  std::vector<uint8_t> seen;
  for (uint64_t t = 0; t <= 200'000; t += 1'000) {
    f.deliver(machine_, t);
    if (seen.empty() || seen.back() != port()) seen.push_back(port());
  }
  EXPECT_EQ(seen, (std::vector<uint8_t>{0x1E, 0x1F, 0x9E, 0x9F}));
}

TEST_F(Feed, KittyReleasesAndLoneShift) {
  InputFeed f(InputCharset::Utf8, true);
  push(f, "\x1b[57441;2u", 1'000);    // Shift down: the port only
  push(f, "\x1b[57441;2:3u", 9'000);  // and up
  f.deliver(machine_, 5'000);
  EXPECT_EQ(port(), 0x2A);
  EXPECT_TRUE(queue().empty());
  f.deliver(machine_, 10'000);
  EXPECT_EQ(port(), 0xAA);
  EXPECT_EQ(f.next_event_us(machine_), UINT64_MAX);  // no release of our own
}

// More keys than the BIOS queue holds: the rest waits in the feed, due again only once the
// program has taken a key, and the host is told to read no more meanwhile; nothing is dropped.
TEST_F(Feed, KeysBeyondAFullBiosQueueWaitForRoomInOrder) {
  InputFeed f(InputCharset::Utf8, false);
  std::string typed;
  for (int i = 0; i < 300; ++i) typed += static_cast<char>('a' + i % 26);
  push(f, typed, 1'000);
  EXPECT_TRUE(f.deliver(machine_, 1'000));
  const size_t capacity = machine_.state().keyboard.queue.size();
  ASSERT_LT(capacity, typed.size());
  EXPECT_TRUE(machine_.key_queue_full());
  EXPECT_TRUE(f.waiting_for_room(machine_));
  EXPECT_EQ(f.next_event_us(machine_), UINT64_MAX) << "nothing due until a key is taken";
  EXPECT_FALSE(f.deliver(machine_, 500'000));
  std::string arrived;
  auto take = [&] {
    arrived += static_cast<char>(machine_.state().keyboard.queue.front().ascii);
    machine_.state().keyboard.queue.pop_front();
  };
  take();
  EXPECT_FALSE(f.waiting_for_room(machine_));
  EXPECT_TRUE(f.deliver(machine_, 500'000));
  while (!machine_.state().keyboard.queue.empty()) {
    take();
    f.deliver(machine_, 500'000);
  }
  EXPECT_EQ(arrived, typed);
  EXPECT_FALSE(f.waiting_for_room(machine_));
}

TEST_F(Feed, LoneEscAfterItsTimeout) {
  InputFeed f(InputCharset::Utf8, false);
  push(f, "\x1b", 1'000);
  f.deliver(machine_, 20'000);
  EXPECT_TRUE(queue().empty());
  EXPECT_EQ(f.next_expiry_us(), 31'000u);
  f.expire(31'000);
  f.deliver(machine_, 31'000);
  EXPECT_EQ(queue(), (std::vector<std::pair<int, int>>{{27, 1}}));
  // An arrow split over two reads is one key.
  push(f, "\x1b[", 40'000);
  push(f, "A", 45'000);
  f.deliver(machine_, 50'000);
  EXPECT_EQ(queue().back(), (std::pair<int, int>{0, 0x48}));
}

TEST_F(Feed, RepliesGoToTheirHandlerNeverToTheKeyboard) {
  InputFeed f(InputCharset::Utf8, false);
  std::vector<std::string> replies;
  f.on_reply([&](std::string_view r) { replies.emplace_back(r); });
  push(f, "\x1b]4;13;rgb:1313/5757/9b9b\x1b\\x\x1b[?62c", 0);
  f.deliver(machine_, 1'000);
  EXPECT_EQ(replies.size(), 2u);
  EXPECT_EQ(queue(), (std::vector<std::pair<int, int>>{{'x', 0x2D}}));
  // Without a handler (late answers), still not keys.
  f.on_reply(nullptr);
  push(f, "\x1b[?2026;2$y", 2'000);
  f.deliver(machine_, 3'000);
  EXPECT_EQ(queue().size(), 1u);
}

// Ctrl-Z, as a legacy byte or a kitty report, stops the program and never reaches it; a key held
// when the terminal was handed back comes up when the program runs again.
TEST_F(Feed, CtrlZStopsAndHeldKeysComeUpAfterTheStop) {
  for (const bool kitty : {false, true}) {
    SCOPED_TRACE(kitty ? "kitty" : "legacy");
    InputFeed f(InputCharset::Utf8, kitty);
    int stops = 0;
    f.on_stop_key([&] { ++stops; });
    push(f, kitty ? "\x1b[57442;5u\x1b[122;5u\x1b[122;5:3u" : "\x1a",
         1'000);  // Ctrl down, Z down, Z up
    f.deliver(machine_, 200'000);
    EXPECT_EQ(stops, 1);
    EXPECT_TRUE(queue().empty());
    if (kitty) {
      EXPECT_EQ(port(), 0x1D);  // Ctrl is down on the port; its release is lost with the terminal
      f.release_held(300'000);
      f.deliver(machine_, 300'000);
      EXPECT_EQ(port(), 0x9D);
    }
  }
}

TEST_F(Feed, CtrlCIsAKeyAndCtrlBreakTheBreak) {
  InputFeed f(InputCharset::Utf8, true);
  push(f, "\x03", 0);
  f.deliver(machine_, 0);
  ASSERT_EQ(machine_.state().keyboard.queue.size(), 1u);
  EXPECT_EQ(machine_.state().keyboard.queue[0].ascii, 3);
  EXPECT_FALSE(machine_.state().keyboard.queue[0].is_break);
  push(f, "\x1b[57362;5u", 1'000);
  f.deliver(machine_, 1'000);
  ASSERT_FALSE(machine_.state().keyboard.queue.empty());
  EXPECT_TRUE(machine_.state().keyboard.queue.back().is_break);
}

}  // namespace
}  // namespace pc::terminal
