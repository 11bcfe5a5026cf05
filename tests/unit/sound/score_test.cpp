// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/score_test.cpp: the score compiler on small scores, good and broken.
#include "tools/hsc-compose/score.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/sound/signal.h"
#include "tools/assetlib/asset_error.h"
#include "tools/hsc-compose/module.h"
#include "tools/hsc-compose/render.h"

namespace {

using hsc_compose::build_module;
using hsc_compose::note_byte;
using hsc_compose::parse_score;

const std::string kInstrument =
    "instrument 0 bass\n"
    "  modulator 01 14 F5 76 00\n"
    "  carrier   01 00 F5 56 00\n"
    "  feedback 5\n"
    "  connection fm\n";

// A note's byte is twelve times the octave plus the semitones above C: A-4 gives 4 * 12 + 9 = 57.
// A sharp may carry into the next octave, so B#0 gives 11 + 1 = 12, the same as C-1. By that sum
// C-0 would be 0, the byte of a cell without a note, so it is refused; C#8 would be 97, one past
// the highest note.
TEST(NoteNames, MapOntoThePlayersTableFromCSharp) {
  const struct {
    const char* name;
    // -1 marks a name that must give no value.
    int byte;
  } cases[] = {{"C#0", 1},  {"Db0", 1},  {"D-0", 2},  {"C-1", 12}, {"C#1", 13}, {"B#0", 12},
               {"A-4", 57}, {"G#4", 56}, {"C-8", 96}, {"C-0", -1}, {"C#8", -1}, {"H-4", -1},
               {"C+4", -1}, {"C-9", -1}, {"C-", -1},  {"C-44", -1}};
  for (const auto& c : cases) {
    const auto byte = note_byte(c.name);
    // A missing value counts as 0 here, which no accepted name expects, so a name wrongly refused
    // fails the comparison too.
    if (c.byte < 0)
      EXPECT_FALSE(byte) << c.name;
    else
      EXPECT_EQ(byte.value_or(0), c.byte) << c.name;
  }
}

TEST(NoteNames, SoundAtTheirPitch) {
  // A pure sine (the modulator silent) held on channel 0; the chip's table runs a few cents flat.
  const struct {
    const char* name;
    double hz;
  } cases[] = {{"A-4", 440.0}, {"C-4", 261.6}, {"C#4", 277.2},
               {"E-2", 82.4},  {"A-5", 880.0}, {"C-8", 4186.0}};
  for (const auto& c : cases) {
    // No cell picks an instrument, so the note depends on channel 0 starting out with instrument
    // 0, the only one defined.
    const std::string score =
        "instrument 0 sine\n"
        "  modulator 21 3F F0 00 00\n"
        "  carrier   21 00 F0 00 00\n"
        "pattern 0 a\n"
        "00 " +
        std::string(c.name) +
        " . . . . . . . .\n"
        "order a\n";
    // The length covers the 0.2 s skipped below and the full second that is measured.
    hsc_compose::RenderPlan plan;
    plan.seconds = 1.2;
    const auto sound =
        hsc_compose::render_module(build_module(parse_score(score, "t.score")), plan);
    // A wave falls through zero once a cycle, so the count over exactly one second is the
    // frequency in Hz. Another slice length would need the count scaled.
    const auto crossings = sound_test::falling_crossings(sound_test::slice(sound, 0.2, 1.0));
    // 1.2 percent is about 20 cents: room for the chip's flat table, yet far less than the 6
    // percent to the next semitone. At E-2 it comes to just one crossing.
    EXPECT_NEAR(static_cast<double>(crossings.size()), c.hz, c.hz * 0.012) << c.name;
  }
}

TEST(Module, LaysOutInstrumentsOrderAndCells) {
  // Instruments 1-4 are left out on purpose, to show what a gap becomes. The second order line
  // adds to the first, and its jump to entry 1 is allowed because the module has two patterns.
  const std::string score = kInstrument +
                            "instrument 5 keys\n"
                            "  modulator 21 5A F2 24 01\n"
                            "  carrier   61 82 F2 14 02\n"
                            "  feedback 3\n"
                            "  connection additive\n"
                            "  fine 2\n"
                            "pattern 0 a\n"
                            "00 A-4 . . . . . . . C-7/F1\n"
                            "pattern 1 b\n"
                            "63 off ./1A @keys . . . . . @5\n"
                            "order a b\n"
                            "order a jump 1\n";
  const auto module = build_module(parse_score(score, "t.score"));
  // 1587 is 128 instruments of 12 bytes (1536) plus the 51 order bytes; a pattern is 64 rows of 9
  // two-byte cells, 1152. The check must stop the test on failure, since the last read below,
  // row63 + 17, is byte 3890 of 3891.
  ASSERT_EQ(module.size(), 1587u + 2 * 1152);
  // Instrument 5: carrier before modulator, key-scale bits in the stored order (0x5A is kept
  // as 0xDA, 0x82 as it is), feedback and connection, fine tune in the high nibble.
  const std::vector<uint8_t> keys(module.begin() + 60, module.begin() + 72);
  // The ninth byte joins feedback and connection: 3 shifted left by one, plus 1 for additive, is
  // 0x07. The two waves follow, carrier first again, then fine tune 2 as 0x20.
  EXPECT_EQ(keys, (std::vector<uint8_t>{0x61, 0x21, 0x82, 0xDA, 0xF2, 0xF2, 0x14, 0x24, 0x07, 0x02,
                                        0x01, 0x20}));
  // Instrument 1, which the score does not define, stays all zero.
  EXPECT_EQ(std::vector<uint8_t>(module.begin() + 12, module.begin() + 24),
            std::vector<uint8_t>(12, 0));
  // Order list: a b a, a jump back to entry 1, then 0xFF to the end of its 51 bytes.
  EXPECT_EQ(module[1536], 0);
  EXPECT_EQ(module[1537], 1);
  EXPECT_EQ(module[1538], 0);
  // A jump is its target entry with the top bit set: 0x80 + 1.
  EXPECT_EQ(module[1539], 0x81);
  for (size_t i = 1540; i < 1587; ++i) EXPECT_EQ(module[i], 0xFF) << i;
  // Pattern 0 row 0: channel 0 A-4, channel 8 a note with the speed effect.
  EXPECT_EQ(module[1587], 57);
  // Channel 8's cell starts 8 * 2 bytes into the row; C-7 is 7 * 12 = 84.
  EXPECT_EQ(module[1587 + 16], 84);
  EXPECT_EQ(module[1587 + 17], 0xF1);
  // Pattern 1 row 63: key off, a slide without a note, instrument changes by name and number.
  const size_t row63 = 1587 + 1152 + 63 * 18;
  EXPECT_EQ(module[row63 + 0], 0x7F);
  EXPECT_EQ(module[row63 + 2], 0);
  EXPECT_EQ(module[row63 + 3], 0x1A);
  // 0x80 in the note's place marks an instrument change, and the second byte then holds the
  // instrument's number instead of an effect.
  EXPECT_EQ(module[row63 + 4], 0x80);
  EXPECT_EQ(module[row63 + 5], 5);
  EXPECT_EQ(module[row63 + 16], 0x80);
  EXPECT_EQ(module[row63 + 17], 5);
}

struct BrokenCase {
  const char* what;
  std::string score;
  // Both count from 1. A score without an order line gives a line alone.
  const char* position;  // "line:column"
  const char* message;   // a part of the message
};

class BrokenScore : public testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenScore, IsRejectedAtTheFaultsPosition) {
  const BrokenCase& c = GetParam();
  // Only an AssetError counts as a rejection; any other exception leaves the test body and fails
  // it.
  try {
    parse_score(c.score, "song.score");
    FAIL() << c.what << ": accepted";
  } catch (const assets::AssetError& e) {
    const std::string text = e.what();
    // Finding the text at index 0 means the message starts with it. The closing colon keeps an
    // expected 7:1 from matching 7:12.
    EXPECT_EQ(text.rfind(std::string("song.score:") + c.position + ": ", 0), 0u)
        << c.what << ": " << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.what << ": " << text;
  }
}

const std::string kPattern = "pattern 0 a\n";

// In a row of one-character cells, cell n (from 0) stands at column 4 + 2n: the ninth is at 20,
// and a tenth is reported at 22. With too few cells the last one present is named. Faults of the
// whole song point at the line that caused them, such as the heading of a pattern never reached.
// In the case of the leading jump, 129 is 0x80 + 1, met when the order wraps from its end at entry
// 3 to entry 0.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenScore,
    testing::Values(
        BrokenCase{"unknown note", kInstrument + kPattern + "00 . H-4 . . . . . . .\norder a\n",
                   "7:6", "expected a note"},
        BrokenCase{"note out of range",
                   kInstrument + kPattern + "00 . . . . . . . . C#8\norder a\n", "7:20", "C#0-C-8"},
        BrokenCase{"too few cells", kInstrument + kPattern + "00 . . .\norder a\n", "7:8",
                   "9 cells, found 3"},
        BrokenCase{"too many cells", kInstrument + kPattern + "00 . . . . . . . . . C-4\norder a\n",
                   "7:22", "9 cells, found 10"},
        BrokenCase{"rows out of order",
                   kInstrument + kPattern + "05 . . . . . . . . .\n04 . . . . . . . . .\norder a\n",
                   "8:1", "comes after row 5"},
        BrokenCase{"row beyond the pattern",
                   kInstrument + kPattern + "64 . . . . . . . . .\norder a\n", "7:1", "0-63"},
        BrokenCase{"bad effect", kInstrument + kPattern + "00 C-4/G1 . . . . . . . .\norder a\n",
                   "7:8", "two hex digits"},
        BrokenCase{"undefined instrument",
                   kInstrument + kPattern + "00 @lead . . . . . . . .\norder a\n", "7:5",
                   "no instrument 'lead'"},
        BrokenCase{"instrument without carrier",
                   "instrument 0 x\n  modulator 01 00 F0 F0 00\n" + kPattern + "order a\n", "1:1",
                   "modulator and a carrier"},
        BrokenCase{"bad register byte", "instrument 0 x\n  modulator 01 100 F0 F0 00\n", "2:16",
                   "hex byte"},
        BrokenCase{"wave beyond OPL2", "instrument 0 x\n  carrier 01 00 F0 F0 04\n", "2:23",
                   "wave is 0-3"},
        BrokenCase{"feedback too large", "instrument 0 x\n  feedback 8\n", "2:12", "0-7"},
        BrokenCase{"instrument defined twice", kInstrument + "instrument 0 again\n", "6:12",
                   "already defined on line 1"},
        BrokenCase{"unknown setting", "instrument 0 x\n  volume 3\n", "2:3",
                   "unknown instrument setting"},
        BrokenCase{"a jump first, played as a pattern after the wrap",
                   kInstrument + kPattern + "pattern 1 b\norder jump 1 a b\n", "8:12",
                   "order entry 0, reached from order entry 3, holds 129"},
        BrokenCase{"a pattern the player does not load", kInstrument + "pattern 25 z\norder z\n",
                   "6:9", "0-24"},
        BrokenCase{"order names an unknown pattern", kInstrument + kPattern + "order a b\n", "7:9",
                   "no pattern 'b'"},
        BrokenCase{"a gap below the highest pattern",
                   kInstrument + kPattern + "pattern 2 c\norder a c\n", "8:9",
                   "pattern 1 must be defined"},
        BrokenCase{"a pattern never reached", kInstrument + kPattern + "pattern 1 b\norder a\n",
                   "7:1", "would be left out"},
        BrokenCase{"no order", kInstrument + kPattern, "6", "no order line"},
        BrokenCase{"a jump without its entry", kInstrument + kPattern + "order a jump\n", "7:13",
                   "entry to jump to"},
        BrokenCase{"a jump past the order", kInstrument + kPattern + "order a jump 2\n", "7:14",
                   "entries 0-1"},
        BrokenCase{"a jump onto a jump", kInstrument + kPattern + "order a jump 1 a\n", "7:14",
                   "a jump itself"},
        BrokenCase{"a jump the player would drop", kInstrument + kPattern + "order a a jump 1\n",
                   "7:16", "below the module's 1 patterns"},
        BrokenCase{"only jumps", kInstrument + kPattern + "order jump 0\n", "7:12",
                   "plays no pattern"},
        BrokenCase{"text outside a block", "tempo 130\n", "1:1", "unexpected 'tempo'"}));

}  // namespace
