// SDL keyboard events through the PC keyboard: make and break codes of the physical keys, BIOS
// keystrokes from the layout's text, combinations typed as an enhanced BIOS gives them, the
// break key, and no key left down after the focus goes.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/window/sdl_keys.h"

namespace pc::window {
namespace {

// One event of a case: a key going down or up, or the text SDL made of it.
struct Ev {
  // Repeat is a kind of its own only in the scripts; to_sdl turns it into a key-down event with
  // the repeat flag set.
  enum Kind { Down, Up, Repeat, Text } kind;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = 0;
  uint16_t mod = 0;
  const char* text = "";
};

// Cases may leave sym at 0, as those for Esc and F1 do; the expected result must then come from
// the scancode alone.
Ev down(SDL_Scancode s, SDL_Keycode sym = 0, uint16_t mod = 0) { return {Ev::Down, s, sym, mod, ""}; }
Ev up(SDL_Scancode s, uint16_t mod = 0) { return {Ev::Up, s, 0, mod, ""}; }
Ev repeat(SDL_Scancode s, SDL_Keycode sym = 0, uint16_t mod = 0) { return {Ev::Repeat, s, sym, mod, ""}; }
Ev text(const char* t) { return {Ev::Text, SDL_SCANCODE_UNKNOWN, 0, 0, t}; }

SDL_Event to_sdl(const Ev& e) {
  SDL_Event ev{};
  // Text returns early because SDL_Event is a union: filling in the key fields as well would
  // overwrite the text.
  if (e.kind == Ev::Text) {
    ev.type = SDL_TEXTINPUT;
    // Copies into SDL's fixed array; snprintf cuts longer text to fit and still terminates it.
    std::snprintf(ev.text.text, sizeof ev.text.text, "%s", e.text);
    return ev;
  }
  ev.type = e.kind == Ev::Up ? SDL_KEYUP : SDL_KEYDOWN;
  ev.key.state = e.kind == Ev::Up ? SDL_RELEASED : SDL_PRESSED;
  ev.key.repeat = e.kind == Ev::Repeat ? 1 : 0;
  ev.key.keysym.scancode = e.scancode;
  ev.key.keysym.sym = e.sym;
  ev.key.keysym.mod = e.mod;
  return ev;
}

// Changes written as "1D" port codes, "=03/2E" a keystroke (ascii/scan), "=BREAK"; joined by |.
std::string describe(const std::vector<KeyChange>& changes) {
  std::string out;
  char buf[16];
  for (const KeyChange& e : changes) {
    // Modifiers have to arrive as changes of their own, such as 2A for Shift before 1E for A. A
    // change that also carried held modifiers would claim them twice.
    EXPECT_EQ(e.key.held, 0) << "the modifier keys go down by themselves";
    std::string one;
    for (uint8_t c : (e.release ? break_codes(e.key) : make_codes(e.key))) {
      // The separator depends on what is already in the string, because a change made from text
      // has no port codes and starts directly with "=61/1E".
      std::snprintf(buf, sizeof buf, "%s%02X", one.empty() ? "" : " ", c);
      one += buf;
    }
    // A keystroke is written only for a key going down, so a release shows its break codes and
    // nothing else.
    if (!e.release && e.key.typed == Typed::Keystroke) {
      std::snprintf(buf, sizeof buf, "%s=%02X/%02X", one.empty() ? "" : " ", e.key.stroke.ascii, e.key.stroke.scan);
      one += buf;
    } else if (!e.release && e.key.typed == Typed::Break) {
      one += one.empty() ? "=BREAK" : " =BREAK";
    }
    out += (out.empty() ? "" : " | ") + one;
  }
  return out;
}

std::string run(SdlKeyboard& keys, const std::vector<Ev>& events) {
  // Changes are collected over the whole script before they are written out. A key-down and the
  // text that follows it therefore stay two fields, "1E | =61/1E", and events without effect leave
  // no trace.
  std::vector<KeyChange> all;
  for (const Ev& e : events) {
    // The same keyboard object sees the events in order, as it must remember held keys and whether
    // the next text belongs to a combination.
    const auto effects = keys.translate(to_sdl(e));
    all.insert(all.end(), effects.begin(), effects.end());
  }
  return describe(all);
}

// One row of the table and also the parameter type of KeyTable; the name becomes part of the
// test's name.
struct Case {
  const char* name;
  std::vector<Ev> events;
  const char* expected;
};

// SDL keeps separate bits for left and right modifiers; these are the left ones. The AltGr case
// passes KMOD_MODE instead.
constexpr uint16_t kShiftMod = KMOD_LSHIFT;
constexpr uint16_t kCtrlMod = KMOD_LCTRL;
constexpr uint16_t kAltMod = KMOD_LALT;

const std::vector<Case>& cases() {
  // A printable key takes two events: the key-down gives the make code 1E and the text gives the
  // keystroke =61/1E. Keys that bring no text, such as Enter, carry the keystroke on the key-down:
  // 1C =0D/1C. So do Ctrl and Alt combinations, 2E =03/2E for Ctrl+C, and the text SDL sends after
  // them must not type a second character. A release sets the top bit of the make code: 1E becomes
  // 9E. Built on first use, the table does not depend on the order of static initialisation.
  static const std::vector<Case> table = {
      {"letter: make, keystroke from its text, break",
       {down(SDL_SCANCODE_A, 'a'), text("a"), up(SDL_SCANCODE_A)}, "1E | =61/1E | 9E"},
      {"shifted letter: the shift's own codes around it",
       {down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShiftMod), down(SDL_SCANCODE_A, 'a', kShiftMod), text("A"),
        up(SDL_SCANCODE_A, kShiftMod), up(SDL_SCANCODE_LSHIFT)},
       "2A | 1E | =41/1E | 9E | AA"},
      {"German layout: z on the Y key keeps the key's scan code",
       {down(SDL_SCANCODE_Y, 'z'), text("z"), up(SDL_SCANCODE_Y)}, "15 | =7A/15 | 95"},
      {"German layout: u-umlaut as CP437 0x81",
       {down(SDL_SCANCODE_LEFTBRACKET, 0xFC), text("\xC3\xBC")}, "1A | =81/1A"},
      {"dead circumflex then e: one keystroke, CP437 0x88, on the e key",
       {down(SDL_SCANCODE_LEFTBRACKET), up(SDL_SCANCODE_LEFTBRACKET), down(SDL_SCANCODE_E, 'e'),
        text("\xC3\xAA"), up(SDL_SCANCODE_E)},
       "1A | 9A | 12 | =88/12 | 92"},
      {"AltGr+Q on a German layout types @, not Alt+Q",
       {down(SDL_SCANCODE_RALT, SDLK_MODE, KMOD_MODE), down(SDL_SCANCODE_Q, 'q', KMOD_MODE), text("@"),
        up(SDL_SCANCODE_Q, KMOD_MODE), up(SDL_SCANCODE_RALT)},
       "E0 38 | 10 | =40/10 | 90 | E0 B8"},
      {"Enter", {down(SDL_SCANCODE_RETURN, SDLK_RETURN), up(SDL_SCANCODE_RETURN)}, "1C =0D/1C | 9C"},
      {"keypad Enter: grey codes, the same keystroke",
       {down(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), up(SDL_SCANCODE_KP_ENTER)}, "E0 1C =0D/1C | E0 9C"},
      {"Esc, Backspace, Tab",
       {down(SDL_SCANCODE_ESCAPE), down(SDL_SCANCODE_BACKSPACE), down(SDL_SCANCODE_TAB)},
       "01 =1B/01 | 0E =08/0E | 0F =09/0F"},
      {"Shift+Tab", {down(SDL_SCANCODE_TAB, SDLK_TAB, kShiftMod)}, "0F =00/0F"},
      {"grey Up: extended keystroke, E0 codes",
       {down(SDL_SCANCODE_UP, SDLK_UP), up(SDL_SCANCODE_UP)}, "E0 48 =00/48 | E0 C8"},
      {"Ctrl+Left", {down(SDL_SCANCODE_LEFT, SDLK_LEFT, kCtrlMod)}, "E0 4B =00/73"},
      {"keypad 8 without Num Lock is Up, without E0",
       {down(SDL_SCANCODE_KP_8, SDLK_KP_8), up(SDL_SCANCODE_KP_8)}, "48 =00/48 | C8"},
      {"keypad 8 with Num Lock types 8 on the keypad's scan code",
       {down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), text("8")}, "48 | =38/48"},
      {"F1, Shift+F1, Alt+F4, F11",
       {down(SDL_SCANCODE_F1), down(SDL_SCANCODE_F1, 0, kShiftMod), down(SDL_SCANCODE_F4, 0, kAltMod),
        down(SDL_SCANCODE_F11)},
       "3B =00/3B | 3B =00/54 | 3E =00/6B | 57 =00/85"},
      {"Ctrl+C is the control code (the break key for DOS); the text SDL adds is dropped",
       {down(SDL_SCANCODE_LCTRL, SDLK_LCTRL, kCtrlMod), down(SDL_SCANCODE_C, 'c', kCtrlMod), text("c"),
        up(SDL_SCANCODE_C, kCtrlMod), up(SDL_SCANCODE_LCTRL)},
       "1D | 2E =03/2E | AE | 9D"},
      {"Ctrl+A on a French layout: the layout's letter, the key's place",
       {down(SDL_SCANCODE_Q, 'a', kCtrlMod)}, "10 =01/10"},
      {"Ctrl+Pause is Ctrl-Break",
       {down(SDL_SCANCODE_PAUSE, SDLK_PAUSE, kCtrlMod), up(SDL_SCANCODE_PAUSE, kCtrlMod)}, "E0 46 E0 C6 =BREAK"},
      {"Pause alone: its six codes going down, no keystroke, nothing coming up",
       {down(SDL_SCANCODE_PAUSE, SDLK_PAUSE), up(SDL_SCANCODE_PAUSE)}, "E1 1D 45 E1 9D C5"},
      {"Alt+X: ASCII 0 and the key's scan code; SDL's text for it dropped",
       {down(SDL_SCANCODE_LALT, SDLK_LALT, kAltMod), down(SDL_SCANCODE_X, 'x', kAltMod), text("x")},
       "38 | 2D =00/2D"},
      {"Alt+1 has a scan code of its own", {down(SDL_SCANCODE_1, '1', kAltMod)}, "02 =00/78"},
      {"typematic repeat: make and keystroke again, one break",
       {down(SDL_SCANCODE_B, 'b'), text("b"), repeat(SDL_SCANCODE_B, 'b'), text("b"), up(SDL_SCANCODE_B)},
       "30 | =62/30 | 30 | =62/30 | B0"},
      {"a heart in the text is not Ctrl-C; the euro sign has no CP437 code",
       {text("\xE2\x99\xA5"), text("\xE2\x82\xAC")}, ""},
      {"text without a key (an input method): ASCII on its US key, CP437 with scan 0",
       {text("k\xC3\xA9")}, "=6B/25 | =82/00"},
      {"a key released that never went down here gives nothing", {up(SDL_SCANCODE_A)}, ""},
      {"a key the PC has not got gives nothing", {down(SDL_SCANCODE_AUDIONEXT)}, ""},
  };
  return table;
}

// Adds nothing to the fixture; TEST_P needs a class that fixes the parameter type.
class KeyTable : public testing::TestWithParam<Case> {};

TEST_P(KeyTable, GivesThePcKeyboardsCodes) {
  // One keyboard per row, so that neither held keys nor a combination waiting for its text reach
  // the next case.
  SdlKeyboard keys;
  EXPECT_EQ(run(keys, GetParam().events), GetParam().expected);
}

// Builds a readable test name from the case's own. GoogleTest accepts only letters, digits and
// underscores there, so "Shift+Tab" becomes "Shift_Tab".
INSTANTIATE_TEST_SUITE_P(Events, KeyTable, testing::ValuesIn(cases()), [](const auto& i) {
  std::string name;
  for (const char* c = i.param.name; *c && name.size() < 60; ++c) {
    // The cast matters: a negative char passed to isalnum is undefined behaviour.
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  // The index keeps names unique even when two cases agree after the cut at 60 characters.
  return std::to_string(i.index) + "_" + name;
});

TEST(KeyFocus, LosingTheFocusReleasesEveryHeldKeyLastFirst) {
  SdlKeyboard keys;
  run(keys, {down(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, kShiftMod), down(SDL_SCANCODE_RIGHT, SDLK_RIGHT, kShiftMod),
             down(SDL_SCANCODE_A, 'a', kShiftMod)});
  // Last pressed, first released: A (9E), Right (E0 CD), then Shift (AA). With Shift let go first,
  // the program would briefly see the others held without it.
  EXPECT_EQ(describe(keys.release_all()), "9E | E0 CD | AA");
  // The window system's own releases that may follow change nothing; nothing is left to release.
  EXPECT_EQ(run(keys, {up(SDL_SCANCODE_A), up(SDL_SCANCODE_LSHIFT)}), "");
  EXPECT_EQ(describe(keys.release_all()), "");
}

TEST(KeyFocus, ACombinationBeforeTheFocusWentDoesNotSwallowLaterText) {
  SdlKeyboard keys;
  run(keys, {down(SDL_SCANCODE_X, 'x', kAltMod)});
  // Alt+X went down with its keystroke, but its text never came. If the keyboard went on waiting
  // to drop that text, the "a" below would be lost and only "1E" would remain.
  keys.release_all();
  EXPECT_EQ(run(keys, {down(SDL_SCANCODE_A, 'a'), text("a")}), "1E | =61/1E");
}

TEST(KeyCodes, EveryPcKeyIsAtAPlace) {
  // Indexed by the value of Key, so Break has to stay the highest one; a key numbered above it
  // would fall outside the vector.
  std::vector<bool> placed(static_cast<size_t>(Key::Break) + 1);
  // Goes through SDL's whole scancode range. Places without a PC key are passed over, and two
  // places that give the same key do no harm.
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    if (const auto key = pc_key_at(static_cast<SDL_Scancode>(s))) placed[static_cast<size_t>(*key)] = true;
  }
  for (size_t k = 1; k < placed.size(); ++k) {
    if (static_cast<Key>(k) == Key::Break) continue;  // Ctrl with Pause, not a place of its own
    // A Key added without a scancode in pc_key_at fails here, and the message gives its number.
    EXPECT_TRUE(placed[k]) << "pc::Key " << k;
  }
}

}  // namespace
}  // namespace pc::window
