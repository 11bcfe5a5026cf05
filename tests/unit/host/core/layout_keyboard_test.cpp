// SPDX-License-Identifier: GPL-2.0-or-later
// The layout keyboard the window and web hosts share: make and break codes of the physical keys,
// BIOS keystrokes from the layout's text on the key's own scan code, combinations and named keys
// as an enhanced BIOS gives them, the break key, and no key left down after a focus loss.
#include "platform/host/core/layout_keyboard.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/key_changes.h"

namespace pc {
namespace {

using Press = LayoutKeyboard::Press;

// One event of a case: a key going down or up (its place is the key itself), or text arriving
// after a key.
struct Ev {
  enum Kind { Down, Up, Text } kind;
  Press press;
  std::u32string text;
};

// A key going down; typing(...) when its event carries the layout's text, with_letter(...) with
// the letter the layout puts on it.
Ev down(Key key, uint8_t mods = 0) {
  Press p;
  p.place = static_cast<size_t>(key);
  p.key = key;
  p.mods = mods;
  return {Ev::Down, p, {}};
}
Ev typing(Key key, char32_t text, uint8_t mods = 0) {
  Ev e = down(key, mods);
  e.press.text = text;
  return e;
}
Ev with_letter(Key key, char32_t letter, uint8_t mods) {
  Ev e = down(key, mods);
  e.press.letter = letter;
  return e;
}
Ev up(Key key) { return {Ev::Up, down(key).press, {}}; }
Ev text(std::u32string t) { return {Ev::Text, {}, std::move(t)}; }

std::string run(LayoutKeyboard& keys, const std::vector<Ev>& events) {
  std::vector<KeyChange> all;
  for (const Ev& e : events) {
    const auto effects = e.kind == Ev::Down ? keys.key_down(e.press)
                         : e.kind == Ev::Up ? keys.key_up(e.press.place)
                                            : keys.text(e.text);
    all.insert(all.end(), effects.begin(), effects.end());
  }
  return describe_key_changes(all);
}

TEST(LayoutKeyboard, KeysBecomePortCodesAndKeystrokes) {
  struct Case {
    const char* what;
    std::vector<Ev> events;
    const char* expected;
  };
  const Case cases[] = {
      {"the layout's character keeps the key's scan code (AZERTY a on Q, German z on Y)",
       {typing(Key::Q, U'a'), typing(Key::Y, U'z'), up(Key::Y)},
       "10 =61/10 | 15 =7A/15 | 95"},
      {"text arriving after its key: German u-umlaut as CP437 0x81",
       {down(Key::LeftBracket), text(U"\u00FC")},
       "1A | =81/1A"},
      {"shifted letter: the shift's own codes around it",
       {down(Key::LeftShift, kShift), down(Key::A, kShift), text(U"A"), up(Key::A),
        up(Key::LeftShift)},
       "2A | 1E | =41/1E | 9E | AA"},
      {"dead circumflex then e: one keystroke, CP437 0x88, on the e key",
       {down(Key::LeftBracket), up(Key::LeftBracket), down(Key::E), text(U"\u00EA"), up(Key::E)},
       "1A | 9A | 12 | =88/12 | 92"},
      {"text never makes a control code (a heart); the euro sign reaches the port only",
       {typing(Key::H, U'\u2665'), typing(Key::E, U'\u20AC')},
       "23 | 12"},
      {"the keypad's / types its text on the grey key's scan code",
       {typing(Key::KpDivide, U'/')},
       "E0 35 =2F/35"},
      {"Enter, keypad Enter (grey codes, the same keystroke)",
       {down(Key::Enter), up(Key::Enter), down(Key::KpEnter), up(Key::KpEnter)},
       "1C =0D/1C | 9C | E0 1C =0D/1C | E0 9C"},
      {"Esc, Backspace, Tab, Shift+Tab",
       {down(Key::Esc), down(Key::Backspace), down(Key::Tab), down(Key::Tab, kShift)},
       "01 =1B/01 | 0E =08/0E | 0F =09/0F | 0F =00/0F"},
      {"grey Up: extended keystroke, E0 codes; Ctrl+Left",
       {down(Key::Up), up(Key::Up), down(Key::Left, kCtrl)},
       "E0 48 =00/48 | E0 C8 | E0 4B =00/73"},
      {"Ctrl+C is the control code (the break key for DOS); the text after it is dropped",
       {down(Key::LeftCtrl, kCtrl), with_letter(Key::C, U'c', kCtrl), text(U"c"), up(Key::C),
        up(Key::LeftCtrl)},
       "1D | 2E =03/2E | AE | 9D"},
      {"Alt takes the key's place, not the layout's letter",
       {with_letter(Key::Q, U'a', kAlt)},
       "10 =00/10"},
      {"the 102nd key with Ctrl is Ctrl-\\ (the backslash of its place) on its own scan code",
       {down(Key::NonUsBackslash, kCtrl)},
       "56 =1C/56"},
      {"Alt+X: ASCII 0 and the key's scan code; the text after it dropped",
       {down(Key::LeftAlt, kAlt), with_letter(Key::X, U'x', kAlt), text(U"x")},
       "38 | 2D =00/2D"},
      {"Alt+1 has a scan code of its own", {down(Key::D1, kAlt)}, "02 =00/78"},
      {"Ctrl+Pause is Ctrl-Break", {down(Key::Pause, kCtrl), up(Key::Pause)}, "E0 46 E0 C6 =BREAK"},
      {"Pause alone: its six codes going down, no keystroke, nothing coming up",
       {down(Key::Pause), up(Key::Pause)},
       "E1 1D 45 E1 9D C5"},
      {"text without a key (an input method): ASCII on its US key, CP437 with scan 0",
       {text(U"k\u00E9")},
       "=6B/25 | =82/00"},
      {"a key released that never went down here gives nothing", {up(Key::A)}, ""},
  };
  for (const Case& c : cases) {
    LayoutKeyboard keys;
    EXPECT_EQ(run(keys, c.events), c.expected) << c.what;
  }
}

TEST(LayoutKeyboard, FocusLossReleasesEveryHeldKeyOnceLastFirst) {
  LayoutKeyboard keys;
  run(keys, {down(Key::LeftShift, kShift), down(Key::Right, kShift), typing(Key::A, U'A', kShift)});
  EXPECT_EQ(keys.held(), 3u);
  EXPECT_EQ(describe_key_changes(keys.release_all()), "9E | E0 CD | AA");
  EXPECT_EQ(keys.held(), 0u);
  // The host's own releases that may follow change nothing; nothing is left to release.
  EXPECT_EQ(run(keys, {up(Key::A), up(Key::LeftShift)}), "");
  EXPECT_EQ(describe_key_changes(keys.release_all()), "");
}

TEST(LayoutKeyboard, ACombinationBeforeTheFocusWentDoesNotSwallowLaterText) {
  LayoutKeyboard keys;
  run(keys, {with_letter(Key::X, U'x', kAlt)});
  keys.release_all();
  EXPECT_EQ(run(keys, {down(Key::A), text(U"a")}), "1E | =61/1E");
}

}  // namespace
}  // namespace pc
