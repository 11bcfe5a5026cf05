// SPDX-License-Identifier: GPL-2.0-or-later
// The browser's keyboard events read into the layout keyboard: the code table's places, the text
// of KeyboardEvent.key (dead keys, the keypad's meaning, the letter Ctrl takes), AltGr, and keys
// the PC lacks.
#include "platform/host/web/dom_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/key_changes.h"

namespace pc::web {
namespace {

struct Ev {
  bool down;
  const char* code;
  const char* key;
  uint8_t mods;
};

Ev down(const char* code, const char* key, uint8_t mods = 0) { return {true, code, key, mods}; }
Ev up(const char* code) { return {false, code, "", 0}; }

std::string run(DomKeyboard& keyboard, const std::vector<Ev>& events) {
  std::vector<KeyChange> all;
  for (const Ev& e : events) {
    const auto effects =
        e.down ? keyboard.key_down(e.code, e.key, e.mods) : keyboard.key_up(e.code);
    all.insert(all.end(), effects.begin(), effects.end());
  }
  return describe_key_changes(all);
}

TEST(DomKeys, EventsBecomePortCodesAndKeystrokes) {
  struct Case {
    const char* what;
    std::vector<Ev> events;
    const char* expected;
  };
  const Case cases[] = {
      {"a letter", {down("KeyA", "a"), up("KeyA")}, "1E =61/1E | 9E"},
      {"a dead key types nothing; the next key brings the composed character",
       {down("BracketLeft", "Dead"), up("BracketLeft"), down("KeyE", "\xC3\xAA")},
       "1A | 9A | 12 =88/12"},
      {"Ctrl takes the layout's letter", {down("KeyQ", "a", kDomCtrl)}, "10 =01/10"},
      {"AltGr picks a character, not a combination",
       {down("Digit2", "@", kDomCtrl | kDomAlt | kDomAltGraph)},
       "03 =40/03"},
      {"the keypad with Num Lock types digits, without it moves",
       {down("Numpad8", "8"), down("Numpad8", "ArrowUp")},
       "48 =38/48 | 48 =00/48"},
      {"a key the PC lacks does nothing",
       {down("AudioVolumeUp", "AudioVolumeUp"), up("AudioVolumeUp")},
       ""},
  };
  for (const Case& c : cases) {
    DomKeyboard keyboard;
    EXPECT_EQ(run(keyboard, c.events), c.expected) << c.what;
  }
}

// The page's text input (a phone's keyboard, an input method) sends text without keys: each
// character is typed on the US key that carries it, whatever key went down before.
TEST(DomKeys, TextWithoutKeysTypesOnTheUsKeys) {
  DomKeyboard keyboard;
  keyboard.key_down("KeyQ", "q", 0);
  EXPECT_EQ(describe_key_changes(keyboard.text("M\xC3\xA4r 5!")),
            "=4D/32 | =84/00 | =72/13 | =20/39 | =35/06 | =21/02");
  // A character CP437 lacks, or a control code, types nothing.
  EXPECT_EQ(describe_key_changes(keyboard.text("\xE2\x82\xAC\x03")), "");
  EXPECT_EQ(keyboard.held(), 1u);
}

}  // namespace
}  // namespace pc::web
