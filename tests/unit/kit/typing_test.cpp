// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/kit/typing_test.cpp: the generator, human-like typing, the wipe and the marquee.
#include "kit/typing.h"

#include <cstring>
#include <string>
#include <vector>

#include "assets/kit_assets.h"
#include "kit_fixture.h"
#include "platform/machine/pc.h"

namespace kit_test {
namespace {

// The lengths of the waits seen by the host, in ms (no port traffic runs in these effects, so every
// advance is a wait).
std::vector<uint64_t> waits_ms(const test_support::ScriptedHost& host) {
  std::vector<uint64_t> ms;
  for (const Advance& w : host.advances) ms.push_back((w.deadline_us - w.from_us) / 1000);
  return ms;
}

TEST_F(KitTest, GeneratorStartsFromSeedOne) {
  std::vector<int16_t> values;
  run([&] {
    for (int i = 0; i < 6; i++) values.push_back(next_random());
  });
  EXPECT_EQ(values, (std::vector<int16_t>{346, 130, 10982, 1090, 11656, 7117}));
}

TEST_F(KitTest, TypeHumanPausesAfterEachCharacter) {
  struct Case {
    const char* name;
    const char* text;
    std::vector<uint64_t> pauses_ms;
    uint32_t seed_after;  // shows how many numbers were drawn
  };
  const Case cases[] = {
      {"three letters", "abc", {51, 50, 90}, 2867233980u},
      {"a blank with a low extra draw pauses again", " ", {51, 133}, 2867233980u},
      {"a blank mid-text with a low extra draw", "ab c", {51, 50, 90, 135, 76}, 2613937339u},
      // The blank's extra draw is 17595: only its ordinary pause.
      {"a blank with a high extra draw", "abcde f", {51, 50, 90, 53, 92, 76, 73}, 420428313u},
      {"empty text", "", {}, 1u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = test_support::ScriptedHost{};
    uint8_t attribute = 0;
    uint32_t seed = 0;
    bool cursor_visible = false;
    run([&] {
      console_set_background(3);
      console_set_color(4);
      console_goto(5, 15);
      type_human(9, c.text);
      attribute = console_attribute();
      seed = random_seed;
      cursor_visible = video().cursor_visible;
    });
    EXPECT_EQ(waits_ms(host), c.pauses_ms);
    for (const Advance& w : host.advances) EXPECT_EQ((w.deadline_us - w.from_us) % 1000, 0u);
    EXPECT_EQ(seed, c.seed_after);
    EXPECT_EQ(attribute, 0x39);  // colour 9 on the background that was set
    EXPECT_TRUE(cursor_visible);
    size_t n = std::strlen(c.text);
    EXPECT_EQ(text(15, 5, 4 + (int)n), c.text);
    for (size_t i = 0; i < n; i++) EXPECT_EQ(attr(5 + (int)i, 15), 0x39);
    EXPECT_EQ(ch(5 + (int)n, 15), ' ');
    EXPECT_EQ(attr(5 + (int)n, 15), 0x07);  // nothing drawn past the text
    EXPECT_EQ(video().cursor_col, 5 + (int)n);
  }
}

// Each character shows before its pause: the first at once, the last before the final pause.
TEST_F(KitTest, TypeHumanDrawsBeforeEachPause) {
  host.keep_snapshots = true;
  run([&] {
    console_goto(5, 16);
    type_human(9, "hi there");
  });
  // Waits: h, i, space (with its extra pause from the draws 1090 and 11656), t, h, e, r, e.
  ASSERT_EQ(host.snapshots.size(), 9u);
  const int shown[] = {1, 2, 3, 3, 4, 5, 6, 7, 8};
  for (size_t w = 0; w < host.snapshots.size(); w++) {
    SCOPED_TRACE(w);
    EXPECT_EQ(host.snapshots[w].cursor_col, 5 + shown[w]);
    EXPECT_EQ(attr_at(host.snapshots[w], 5 + shown[w] - 1, 16), 0x09);
    EXPECT_EQ(attr_at(host.snapshots[w], 5 + shown[w], 16), 0x07);
  }
}

TEST_F(KitTest, TypeHumanRepeatsAcrossRuns) {
  std::vector<uint64_t> first;
  for (int round = 0; round < 2; round++) {
    host = test_support::ScriptedHost{};
    run([&] {
      console_goto(5, 17);
      type_human(9, "Tell me why you want to join us, and keep it short.");
    });
    if (round == 0) first = waits_ms(host);
  }
  EXPECT_EQ(waits_ms(host), first);
}

TEST_F(KitTest, TypeAndEraseWipesAndReturns) {
  struct Case {
    const char* name;
    std::string text;
    int16_t pace, hold;
    uint64_t total_ms;
  };
  const Case cases[] = {
      {"67-blank wipe", std::string(67, ' '), 10, 10, 1025},
      {"2-blank wipe", std::string(2, ' '), 10, 10, 10 + 20 + 10 + 10},
      {"letters stay on screen", "abc", 10, 10, 10 + 30 + 10 + 15},
      {"empty text waits pace and hold", "", 10, 10, 20},
      {"other pace and hold", "xy", 7, 30, 7 + 14 + 30 + 10},
      // A negative length would be an endless wait as an unsigned count: it waits nothing.
      {"negative pace and hold wait nothing", "xy", -5, -1, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = test_support::ScriptedHost{};
    host.keep_snapshots = true;
    uint64_t elapsed_us = 0;
    bool cursor_visible = false;
    run([&] {
      console_goto(1, 20);
      console_set_color(2);
      for (int i = 0; i < 79; i++) console_put_char('#');
      console_set_color(7);
      console_goto(5, 20);
      uint64_t start = clock_us();
      type_and_erase(c.text.c_str(), c.pace, c.hold);
      elapsed_us = clock_us() - start;
      cursor_visible = video().cursor_visible;
    });
    size_t n = c.text.size();
    EXPECT_EQ(elapsed_us, c.total_ms * 1000);
    // pace, then pace after each character, then hold, then 5 ms after each backspace.
    const uint64_t pace = c.pace > 0 ? (uint64_t)c.pace : 0,
                   hold = c.hold > 0 ? (uint64_t)c.hold : 0;
    std::vector<uint64_t> expected(1, pace);
    expected.insert(expected.end(), n, pace);
    expected.push_back(hold);
    expected.insert(expected.end(), n, 5u);
    EXPECT_EQ(waits_ms(host), expected);
    for (const pc::VideoState& v : host.snapshots) EXPECT_FALSE(v.cursor_visible);
    EXPECT_TRUE(cursor_visible);
    EXPECT_EQ(video().cursor_col, 5);
    EXPECT_EQ(video().cursor_row, 20);
    EXPECT_EQ(text(20, 5, 4 + (int)n), c.text);
    for (size_t i = 0; i < n; i++) EXPECT_EQ(attr(5 + (int)i, 20), 0x07);
    EXPECT_EQ(text(20, 1, 4), "####");
    EXPECT_EQ(ch(5 + (int)n, 20), '#');
  }
}

class MarqueeTest : public KitTest {
 protected:
  // Runs `calls` marquee steps from program start and looks at row 14 after call `look_at`.
  struct Seen {
    std::string row;  // columns 1-78
    bool all_nine_on_black = true;
    std::string tail;  // columns 79-80
    int cursor_col = 0, cursor_row = 0;
    int32_t pos = 0;
    uint8_t attribute = 0;
    uint64_t elapsed_us = 0;
  };
  Seen step_to(int look_at) {
    Seen seen;
    run([&] {
      console_set_color(12);
      console_set_background(5);
      console_goto(1, 14);
      for (int i = 0; i < 80; i++) console_put_char('%');  // the row and its last two columns
      uint64_t start = clock_us();
      for (int i = 0; i < look_at; i++) marquee_step();
      seen.elapsed_us = clock_us() - start;
      seen.pos = marquee_pos;
      seen.cursor_col = console_col();
      seen.cursor_row = console_row();
      seen.attribute = console_attribute();
    });
    seen.row = text(14, 1, 78);
    seen.tail = text(14, 79, 80);
    for (int col = 1; col <= 78; col++) seen.all_nine_on_black &= attr(col, 14) == 0x09;
    return seen;
  }
};

TEST_F(MarqueeTest, ScrollsTheGreetingAcrossRow14) {
  const std::string greeting(marquee_text);
  const int L = (int)greeting.size();
  ASSERT_EQ(L, 399);
  const std::string blanks(78, ' ');
  struct Case {
    const char* name;
    int calls;
    int32_t pos;
    std::string row;
  };
  const Case cases[] = {
      {"first call draws position -79, all blank", 1, -79, blanks},
      {"second call shows the first character in column 78", 2, -78,
       std::string(77, ' ') + greeting[0]},
      {"position -1 has the first character in column 1", 79, -1, greeting.substr(0, 78)},
      {"position 0", 80, 0, greeting.substr(1, 78)},
      {"the last character in column 1", L + 78, L - 2,
       greeting.substr((size_t)L - 1, 1) + std::string(77, ' ')},
      {"position L - 1 is blank again", L + 79, L - 1, blanks},
      {"position L + 80 is the last of the cycle", L + 160, L + 80, blanks},
      {"the call past L + 80 wraps to -80", L + 161, -80, blanks},
      {"the next call draws -79", L + 162, -79, blanks},
      {"the second cycle shows the text again", L + 161 + 2, -78,
       std::string(77, ' ') + greeting[0]},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    host = test_support::ScriptedHost{};
    Seen seen = step_to(c.calls);
    EXPECT_EQ(seen.pos, c.pos);
    EXPECT_EQ(seen.row, c.row);
    EXPECT_TRUE(seen.all_nine_on_black);
    EXPECT_EQ(seen.tail, "%%");  // columns 79 and 80 are never written
    EXPECT_EQ(seen.cursor_col, 79);
    EXPECT_EQ(seen.cursor_row, 14);
    EXPECT_EQ(seen.attribute, 0x09);
    EXPECT_EQ(seen.elapsed_us, 0u);
    EXPECT_TRUE(video().cursor_visible);
  }
}

}  // namespace
}  // namespace kit_test
