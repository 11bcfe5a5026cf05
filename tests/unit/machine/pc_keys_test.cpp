// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/pc_keys_test.cpp: the keyboard table: every key's codes, a key for every
// CP437 code, and CP437 itself.
#include "platform/machine/pc_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/machine/cp437.h"

namespace {

// Checks the keyboard table from both ends and the character conversions it leans on. Keys are
// walked by number to compare the bytes sent on press with those sent on release, and character
// codes are walked to find a key that types each. The conversion tests take codes to Unicode and
// back, then Unicode to UTF-8 bytes. The tests share no state, so their order is free.
TEST(KeyCodes, EveryKeyBreaksWithItsMakeCodePlusTheBreakBit) {
  for (int k = 1; k <= static_cast<int>(pc::Key::Break); ++k) {
    const pc::PcKey key = pc::port_key(static_cast<pc::Key>(k));
    const pc::ScanCodes down = pc::make_codes(key);
    const pc::ScanCodes up = pc::break_codes(key);
    const std::vector<uint8_t> make(down.begin(), down.end());
    const std::vector<uint8_t> brk(up.begin(), up.end());
    SCOPED_TRACE(k);
    // A fatal check, because back() on an empty vector further down would be undefined.
    ASSERT_FALSE(make.empty());
    if (key.key == pc::Key::Pause || key.key == pc::Key::Break) {
      EXPECT_TRUE(brk.empty()) << "sent whole on the way down";
      continue;
    }
    if (key.key == pc::Key::PrintScreen) continue;  // a fake shift around it
    ASSERT_EQ(make.size(), brk.size());
    // The 0xE0 prefix is the same in both directions and only the last byte gains the break bit:
    // 0xE0 0x48 is released as 0xE0 0xC8.
    if (make.size() == 2) {
      EXPECT_EQ(make[0], 0xE0);
      EXPECT_EQ(brk[0], 0xE0);
    }
    EXPECT_EQ(brk.back(), make.back() | 0x80);
    // With bit 7 already set in the make code, press and release would be the same byte.
    EXPECT_LT(make.back(), 0x80);
  }
}

std::vector<int> bytes(const pc::ScanCodes& codes) { return {codes.begin(), codes.end()}; }

TEST(KeyCodes, HeldModifiersGoDownFirstAndComeUpLast) {
  const pc::PcKey key = pc::pc_key(pc::Key::Up, pc::kCtrl | pc::kAlt | pc::kShift);
  EXPECT_EQ(bytes(pc::make_codes(key)), (std::vector<int>{0x1D, 0x38, 0x2A, 0xE0, 0x48}));
  // The order is reversed by key, not by byte: 0xE0 still precedes its own 0xC8, then 0x2A, 0x38
  // and 0x1D follow as 0xAA, 0xB8 and 0x9D.
  EXPECT_EQ(bytes(pc::break_codes(key)), (std::vector<int>{0xE0, 0xC8, 0xAA, 0xB8, 0x9D}));
  EXPECT_EQ(key.stroke, (pc::Keystroke{0, 0x98})) << "Alt wins over Ctrl and Shift";
}

TEST(Cp437, EveryCodeRoundTripsThroughUnicode) {
  // Code 0 shares the space with code 0x20, so it cannot round trip and the loop starts at 1.
  EXPECT_EQ(pc::cp437_to_unicode(0), U' ');
  EXPECT_EQ(pc::cp437_to_unicode(0x01), U'\u263A');
  EXPECT_EQ(pc::cp437_to_unicode(0x7F), U'\u2302');
  EXPECT_EQ(pc::cp437_to_unicode(0xB0), U'\u2591');
  EXPECT_EQ(pc::cp437_to_unicode(0xDB), U'\u2588');
  EXPECT_EQ(pc::cp437_to_unicode(0xFF), U'\u00A0');
  for (int code = 1; code < 256; ++code) {
    const auto back = pc::unicode_to_cp437(pc::cp437_to_unicode(static_cast<uint8_t>(code)));
    ASSERT_TRUE(back) << code;
    EXPECT_EQ(*back, code);
  }
  EXPECT_FALSE(pc::unicode_to_cp437(U'\u20AC'));
}

TEST(Cp437, EveryCodeHasAKeyThatTypesIt) {
  for (int code = 1; code < 256; ++code) {
    const auto key = pc::key_for_ascii(static_cast<uint8_t>(code));
    ASSERT_TRUE(key) << code;
    EXPECT_EQ(key->stroke.ascii, code);
    EXPECT_EQ(key->typed, pc::Typed::Keystroke);
    EXPECT_GT(pc::make_codes(*key).count, 0);
    EXPECT_EQ(pc::break_codes(*key).count, pc::make_codes(*key).count)
        << code;  // every make byte has its break
  }
  EXPECT_FALSE(pc::key_for_ascii(0));
}

TEST(Cp437, Utf8EncodingOfEachWidth) {
  struct Case {
    char32_t c;
    const char* utf8;
  };
  // One case for each length from one to four bytes. U+00E9 splits into 3 and 0x29, which gives
  // 0xC0 | 3 = 0xC3 and 0x80 | 0x29 = 0xA9.
  for (const Case c : {Case{U'A', "A"}, Case{U'\u00E9', "\xC3\xA9"},
                       Case{U'\u2591', "\xE2\x96\x91"}, Case{U'\U0001F600', "\xF0\x9F\x98\x80"}}) {
    std::string out;
    pc::append_utf8(out, c.c);
    EXPECT_EQ(out, c.utf8);
  }
}

}  // namespace
