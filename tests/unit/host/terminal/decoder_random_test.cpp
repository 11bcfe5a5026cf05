// SPDX-License-Identifier: GPL-2.0-or-later
// A long randomized run of the decoder over noise and mangled real sequences: it always moves
// on, and every key it gives is a keystroke a PC could type.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/key_translate.h"

namespace pc::terminal {
namespace {

// Joins random fragments and raw bytes, decodes the result token by token under three charsets,
// and checks each token's status, length and key codes. Neighbouring pieces can complete one
// another: "\xe2\x96" followed by "\x88" is one whole UTF-8 character. Two fixed inputs then show
// that a sequence with no end is given up without a flush.
const std::string kPieces[] = {
    "\x1b",
    "[",
    "O",
    "]",
    "P",
    "\\",
    "\x07",
    ";",
    ":",
    "?",
    "$",
    "u",
    "~",
    "A",
    "c",
    "y",
    "1",
    "5",
    "27",
    "57441",
    "\x1b[1;5A",
    "\x1b]4;rgb:1/2/3",
    "\x1bP1$r",
    "\xe2\x96",
    "\x88",
    "\x7f",
    "\x03",
    "a",
    "\x1b[97;1:3u",
    "\x1b[?2026;2$y",
    "\x18",
    "\xff",
    "\xc3",
};

void check_decoding(const std::vector<uint8_t>& in, InputCharset charset) {
  size_t at = 0;
  int stalls = 0;
  while (at < in.size()) {
    Decoded d = decode(std::span(in).subspan(at), charset, false);
    if (d.status == DecodeStatus::Partial) {
      // The rest never comes: the timeout resolves it.
      d = decode(std::span(in).subspan(at), charset, true);
      ASSERT_EQ(d.status, DecodeStatus::Found) << "flush must resolve a partial at " << at;
    }
    ASSERT_EQ(d.status, DecodeStatus::Found);
    ASSERT_GE(d.length, 1u);
    // With the lower bound above, this makes each pass consume at least one byte and keeps at from
    // passing the end, where in.size() - at would wrap.
    ASSERT_LE(d.length, in.size() - at);
    if (d.token.kind == TokenKind::Key) {
      const auto k = pc_key_of(d.token.key);
      if (k) {
        ASSERT_GE(make_codes(*k).count, 1u);
        // A press code has bit 7 clear; the exceptions admitted are the prefix 0xE0 and 0xC6,
        // which is 0x46 with bit 7 set.
        for (uint8_t c : make_codes(*k)) ASSERT_TRUE(c < 0x80 || c == 0xE0 || c == 0xC6);
        for (uint8_t c : break_codes(*k)) ASSERT_TRUE(c >= 0x80);
        if (k->typed == Typed::Keystroke) {
          ASSERT_TRUE(k->stroke.ascii != 0 || k->stroke.scan != 0);
        }
      }
    }
    at += d.length;
    ASSERT_LT(++stalls, 1'000'000);
  }
}

TEST(DecoderRandom, NoiseAndMangledSequences) {
  std::mt19937 rng(20261222);
  for (int round = 0; round < 3000; ++round) {
    std::vector<uint8_t> in;
    const int parts = 1 + static_cast<int>(rng() % 40);
    for (int p = 0; p < parts; ++p) {
      if (rng() % 3 == 0) {
        in.push_back(static_cast<uint8_t>(rng()));
      } else {
        const std::string& s = kPieces[rng() % std::size(kPieces)];
        in.insert(in.end(), s.begin(), s.end());
      }
    }
    for (InputCharset cs : {InputCharset::Utf8, InputCharset::Latin1, InputCharset::Cp437}) {
      check_decoding(in, cs);
      // A failed ASSERT returns only from check_decoding, so the rounds have to be stopped here.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(DecoderRandom, LongStringsAreCutOff) {
  std::vector<uint8_t> in = {0x1b, ']'};
  // Keeps the two opening bytes and adds 19,998 x's with no terminator.
  in.resize(20000, 'x');
  const Decoded d = decode(in, InputCharset::Utf8, false);
  EXPECT_EQ(d.status, DecodeStatus::Found);
  EXPECT_LE(d.length, 4096u);
  std::vector<uint8_t> csi = {0x1b, '['};
  csi.resize(200, '1');
  EXPECT_EQ(decode(csi, InputCharset::Utf8, false).status, DecodeStatus::Found);
}

}  // namespace
}  // namespace pc::terminal
