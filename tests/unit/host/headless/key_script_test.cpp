// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/host/headless/key_script_test.cpp: key-script syntax and the PC codes each key
// carries.
#include "platform/host/headless/key_script.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<int>;

// One script that must parse to a single key, with what that key types, its BIOS ASCII and scan
// pair, and the bytes the keyboard sends when it goes down (make) and up (brk).
struct KeyCase {
  const char* script;
  pc::Typed typed;
  int ascii, scan;
  Bytes make, brk;
};

// Widens the codes to int, so they compare with the table's lists and a failure prints numbers,
// not characters.
Bytes bytes(const pc::ScanCodes& codes) { return Bytes(codes.begin(), codes.end()); }

constexpr auto K = pc::Typed::Keystroke;

TEST(KeyScript, EveryKeyHasItsBiosCodesAndItsMakeAndBreakCodes) {
  // A break code is the make code with 0x80 added: 0x1E gives 0x9E. A modifier goes down first and
  // comes up last, so "A" makes 2A 1E and breaks 9E AA. Grey keys carry an E0 prefix before both
  // codes. Ctrl-Break sends its key's release already with the make codes, which leaves only
  // Ctrl's 9D for the break. F11 and F12 have a BIOS scan code unlike their make code. Characters
  // typed by Alt+numpad have scan 0 and show only Alt itself on the wire.
  const KeyCase cases[] = {
      {"a", K, 0x61, 0x1E, {0x1E}, {0x9E}},
      {"A", K, 0x41, 0x1E, {0x2A, 0x1E}, {0x9E, 0xAA}},
      {"1", K, 0x31, 0x02, {0x02}, {0x82}},
      {"!", K, 0x21, 0x02, {0x2A, 0x02}, {0x82, 0xAA}},
      {"~", K, 0x7E, 0x29, {0x2A, 0x29}, {0xA9, 0xAA}},
      {"/", K, 0x2F, 0x35, {0x35}, {0xB5}},
      {" ", K, 0x20, 0x39, {0x39}, {0xB9}},
      {"<Space>", K, 0x20, 0x39, {0x39}, {0xB9}},
      {"<Enter>", K, 0x0D, 0x1C, {0x1C}, {0x9C}},
      {"<Esc>", K, 0x1B, 0x01, {0x01}, {0x81}},
      {"<Bksp>", K, 0x08, 0x0E, {0x0E}, {0x8E}},
      {"<Tab>", K, 0x09, 0x0F, {0x0F}, {0x8F}},
      {"<Up>", K, 0, 0x48, {0xE0, 0x48}, {0xE0, 0xC8}},
      {"<Down>", K, 0, 0x50, {0xE0, 0x50}, {0xE0, 0xD0}},
      {"<Left>", K, 0, 0x4B, {0xE0, 0x4B}, {0xE0, 0xCB}},
      {"<Right>", K, 0, 0x4D, {0xE0, 0x4D}, {0xE0, 0xCD}},
      {"<Home>", K, 0, 0x47, {0xE0, 0x47}, {0xE0, 0xC7}},
      {"<End>", K, 0, 0x4F, {0xE0, 0x4F}, {0xE0, 0xCF}},
      {"<PgUp>", K, 0, 0x49, {0xE0, 0x49}, {0xE0, 0xC9}},
      {"<PgDn>", K, 0, 0x51, {0xE0, 0x51}, {0xE0, 0xD1}},
      {"<Ins>", K, 0, 0x52, {0xE0, 0x52}, {0xE0, 0xD2}},
      {"<Del>", K, 0, 0x53, {0xE0, 0x53}, {0xE0, 0xD3}},
      {"<F1>", K, 0, 0x3B, {0x3B}, {0xBB}},
      {"<F10>", K, 0, 0x44, {0x44}, {0xC4}},
      {"<F11>", K, 0, 0x85, {0x57}, {0xD7}},
      {"<F12>", K, 0, 0x86, {0x58}, {0xD8}},
      {"<Ctrl-C>", K, 0x03, 0x2E, {0x1D, 0x2E}, {0xAE, 0x9D}},
      {"<Ctrl-G>", K, 0x07, 0x22, {0x1D, 0x22}, {0xA2, 0x9D}},
      {"<Ctrl-J>", K, 0x0A, 0x24, {0x1D, 0x24}, {0xA4, 0x9D}},
      {"<ctrl-z>", K, 0x1A, 0x2C, {0x1D, 0x2C}, {0xAC, 0x9D}},
      {"<Ctrl-Break>", pc::Typed::Break, 0, 0, {0x1D, 0xE0, 0x46, 0xE0, 0xC6}, {0x9D}},
      {"<Shift>", pc::Typed::Nothing, 0, 0, {0x2A}, {0xAA}},
      {"<Alt>", pc::Typed::Nothing, 0, 0, {0x38}, {0xB8}},
      {"<enter>", K, 0x0D, 0x1C, {0x1C}, {0x9C}},
      {"\xC3\xA9", K, 0x82, 0, {0x38}, {0xB8}},      // é, as Alt+numpad types it
      {"\xE2\x96\x91", K, 0xB0, 0, {0x38}, {0xB8}},  // ░
      {"\xE2\x95\x90", K, 0xCD, 0, {0x38}, {0xB8}},  // ═
      {"\xC2\xA0", K, 0xFF, 0, {0x38}, {0xB8}},      // no-break space
      {"\\@", K, '@', 0x03, {0x2A, 0x03}, {0x83, 0xAA}},
      {"\\<", K, '<', 0x33, {0x2A, 0x33}, {0xB3, 0xAA}},
      {"\\\\", K, '\\', 0x2B, {0x2B}, {0xAB}},
      {"\\a", K, 'a', 0x1E, {0x1E}, {0x9E}},
  };
  for (const KeyCase& c : cases) {
    // Fresh for each row, so the size check proves that this script alone gave exactly one key. It
    // must be an ASSERT, since keys[0] is read next.
    std::vector<pc::ScriptKey> keys;
    uint64_t t = 0;
    std::string error;
    ASSERT_TRUE(pc::parse_key_script(c.script, keys, t, &error)) << c.script << ": " << error;
    ASSERT_EQ(keys.size(), 1u) << c.script;
    const pc::PcKey& k = keys[0].key;
    EXPECT_EQ(k.typed, c.typed) << c.script;
    EXPECT_EQ(k.stroke.ascii, c.ascii) << c.script;
    EXPECT_EQ(k.stroke.scan, c.scan) << c.script;
    EXPECT_EQ(bytes(pc::make_codes(k)), c.make) << c.script;
    EXPECT_EQ(bytes(pc::break_codes(k)), c.brk) << c.script;
  }
}

TEST(KeyScript, AtTimesApplyToTheKeysAfterThemAndCarryAcrossCalls) {
  std::vector<pc::ScriptKey> keys;
  uint64_t t = 0;
  // The newline after c adds no key, and a second @100 is accepted because a time may repeat,
  // though not go back. The closing @250 has no key after it; it is handed on through t.
  ASSERT_TRUE(pc::parse_key_script("ab@100c\n@100d@250", keys, t, nullptr));
  // Starts with t at 250 from the call before, so e gets 250 without an @ of its own. The new keys
  // are appended to the same vector.
  ASSERT_TRUE(pc::parse_key_script("e@300f", keys, t, nullptr));
  std::vector<std::pair<int, uint64_t>> seen;
  for (const auto& k : keys) seen.emplace_back(k.key.stroke.ascii, k.time_ms);
  EXPECT_EQ(seen, (std::vector<std::pair<int, uint64_t>>{
                      {'a', 0}, {'b', 0}, {'c', 100}, {'d', 100}, {'e', 250}, {'f', 300}}));
  EXPECT_EQ(t, 300u);
}

TEST(KeyScript, FaultsNameThePlaceAndAddNothing) {
  struct Case {
    const char* script;
    const char* message;
  };
  // Offsets count bytes from the start of the script to the faulty item: in "@100a@50b" the first
  // five bytes are fine, so the fault is at 5. The huge time is in milliseconds; times 1,000 it is
  // 384 more than 2^64, so unchecked it would come out as 384 us. Rows without an offset check
  // only the wording.
  const Case cases[] = {
      {"ab<Nope>", "at offset 2: unknown key <Nope>"},
      {"<Enter", "at offset 0: unclosed <"},
      {"x@", "at offset 1: @ wants a time"},
      {"@ms", "@ wants a time"},
      {"@100a@50b", "at offset 5: @50 is earlier than the keys before it (@100)"},
      // In microseconds this would wrap around to a time at the start of the run.
      {"@18446744073709552x", "at offset 0: @18446744073709552 is beyond the machine clock"},
      {"abc\\", "at offset 3: a backslash at the end"},
      {"a\x01", "at offset 1: a control character"},
      {"\xE2\x82\xAC", "at offset 0: this character has no CP437 code"},  // €
      {"ok\xFF", "at offset 2: not valid UTF-8"},
      {"\xC3", "not valid UTF-8"},
      {"\xC0\xAF", "not valid UTF-8"},  // overlong '/'
      {"<F13>", "unknown key <F13>"},
      {"<Ctrl-1>", "unknown key <Ctrl-1>"},
  };
  for (const Case& c : cases) {
    // One key already present and t at 7 make any change visible. In "ab<Nope>" two good keys come
    // before the fault, yet the size must stay 1: a failing script adds none of its keys, not just
    // the faulty one.
    std::vector<pc::ScriptKey> keys(1);
    uint64_t t = 7;
    std::string error;
    EXPECT_FALSE(pc::parse_key_script(c.script, keys, t, &error)) << c.script;
    EXPECT_THAT(error, ::testing::HasSubstr(c.message)) << c.script;
    EXPECT_EQ(keys.size(), 1u) << c.script;
    EXPECT_EQ(t, 7u) << c.script;
  }
}

}  // namespace
