// SPDX-License-Identifier: GPL-2.0-or-later
// SDL keyboard events read into the layout keyboard: the scancode table's places, the text SDL
// sends after a key, the modifiers (AltGr apart), Num Lock on the keypad, the keysym's letter
// for Ctrl, and keys the PC lacks.
#include "platform/host/window/sdl_keys.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/key_changes.h"

namespace pc::window {
namespace {

// One event of a case: a key going down or up, or the text SDL made of it.
struct Ev {
  // Repeat is a key-down event with SDL's repeat flag set. Text uses none of the key fields, and
  // the key kinds leave text empty.
  enum Kind { Down, Up, Repeat, Text } kind;
  SDL_Scancode scancode = SDL_SCANCODE_UNKNOWN;
  SDL_Keycode sym = 0;
  uint16_t mod = 0;
  const char* text = "";
};

Ev down(SDL_Scancode s, SDL_Keycode sym = 0, uint16_t mod = 0) {
  return {Ev::Down, s, sym, mod, ""};
}
Ev up(SDL_Scancode s, uint16_t mod = 0) { return {Ev::Up, s, 0, mod, ""}; }
Ev repeat(SDL_Scancode s, SDL_Keycode sym = 0, uint16_t mod = 0) {
  return {Ev::Repeat, s, sym, mod, ""};
}
// SDL delivers text as an event of its own after the key press, so a typed letter takes two
// entries in a case: down, then text.
Ev text(const char* t) { return {Ev::Text, SDL_SCANCODE_UNKNOWN, 0, 0, t}; }

// SDL_Event is a union, so the text branch returns early: filling in the key fields as well would
// write over the text.
SDL_Event to_sdl(const Ev& e) {
  SDL_Event ev{};
  if (e.kind == Ev::Text) {
    ev.type = SDL_TEXTINPUT;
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

// The keyboard is passed in and keeps its state from one event to the next, which lets a text
// event find the key that went down before it. The changes of all events are joined into one list
// before they are described.
std::string run(SdlKeyboard& keys, const std::vector<Ev>& events) {
  std::vector<KeyChange> all;
  for (const Ev& e : events) {
    const auto effects = keys.translate(to_sdl(e));
    all.insert(all.end(), effects.begin(), effects.end());
  }
  return describe_key_changes(all);
}

// In the expected string a bare number is a code sent by the key, and "=61/1E" is a keystroke with
// its character and scan code. A break code is the make code plus 80 hex, so 1E is answered by 9E;
// keys with an E0 prefix repeat the prefix in both.
struct Case {
  const char* name;
  std::vector<Ev> events;
  const char* expected;
};

constexpr uint16_t kShiftMod = KMOD_LSHIFT;
constexpr uint16_t kCtrlMod = KMOD_LCTRL;
constexpr uint16_t kAltMod = KMOD_LALT;

// The table is a static inside a function, so it is built on first use and is ready whenever the
// parameterized suite asks for it. Ctrl+A expects 01, since the letter a is the first of the
// alphabet, with scan code 10 from the key's place. CP437 puts the heart at 03, the code of
// Ctrl-C, which is why heart text has to give nothing.
const std::vector<Case>& cases() {
  static const std::vector<Case> table = {
      {"letter: make, keystroke from its text, break",
       {down(SDL_SCANCODE_A, 'a'), text("a"), up(SDL_SCANCODE_A)},
       "1E | =61/1E | 9E"},
      {"AltGr+Q on a German layout types @, not Alt+Q",
       {down(SDL_SCANCODE_RALT, SDLK_MODE, KMOD_MODE), down(SDL_SCANCODE_Q, 'q', KMOD_MODE),
        text("@"), up(SDL_SCANCODE_Q, KMOD_MODE), up(SDL_SCANCODE_RALT)},
       "E0 38 | 10 | =40/10 | 90 | E0 B8"},
      {"keypad 8 without Num Lock is Up, without E0",
       {down(SDL_SCANCODE_KP_8, SDLK_KP_8), up(SDL_SCANCODE_KP_8)},
       "48 =00/48 | C8"},
      {"keypad 8 with Num Lock types 8 on the keypad's scan code",
       {down(SDL_SCANCODE_KP_8, SDLK_KP_8, KMOD_NUM), text("8")},
       "48 | =38/48"},
      {"F1, Shift+F1, Alt+F4, F11",
       {down(SDL_SCANCODE_F1), down(SDL_SCANCODE_F1, 0, kShiftMod),
        down(SDL_SCANCODE_F4, 0, kAltMod), down(SDL_SCANCODE_F11)},
       "3B =00/3B | 3B =00/54 | 3E =00/6B | 57 =00/85"},
      {"Ctrl+A on a French layout: the layout's letter, the key's place",
       {down(SDL_SCANCODE_Q, 'a', kCtrlMod)},
       "10 =01/10"},
      {"typematic repeat: make and keystroke again, one break",
       {down(SDL_SCANCODE_B, 'b'), text("b"), repeat(SDL_SCANCODE_B, 'b'), text("b"),
        up(SDL_SCANCODE_B)},
       "30 | =62/30 | 30 | =62/30 | B0"},
      {"a heart in the text is not Ctrl-C; the euro sign has no CP437 code",
       {text("\xE2\x99\xA5"), text("\xE2\x82\xAC")},
       ""},
      {"a key the PC has not got gives nothing", {down(SDL_SCANCODE_AUDIONEXT)}, ""},
  };
  return table;
}

class KeyTable : public testing::TestWithParam<Case> {};

TEST_P(KeyTable, GivesThePcKeyboardsCodes) {
  // A new keyboard for each case, so no held key or modifier carries over.
  SdlKeyboard keys;
  EXPECT_EQ(run(keys, GetParam().events), GetParam().expected);
}

// Googletest accepts only letters, digits and underscores in these names, so other characters
// become underscores. The index in front keeps two names apart even if they are cut to the same 60
// characters.
INSTANTIATE_TEST_SUITE_P(Events, KeyTable, testing::ValuesIn(cases()), [](const auto& i) {
  std::string name;
  for (const char* c = i.param.name; *c && name.size() < 60; ++c) {
    // isalnum is undefined for negative values, which a plain char may hold, hence the cast.
    name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
  }
  return std::to_string(i.index) + "_" + name;
});

// Runs the scancode table backwards: it marks each Key that some SDL scancode leads to, then
// reports the ones nobody reached. A Key added without an entry in the table fails here with its
// number.
TEST(KeyCodes, EveryPcKeyIsAtAPlace) {
  // Indexed by the value of the Key itself, with Break as the highest index.
  std::vector<bool> placed(static_cast<size_t>(Key::Break) + 1);
  for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
    if (const auto key = pc_key_at(static_cast<SDL_Scancode>(s)))
      placed[static_cast<size_t>(*key)] = true;
  }
  // Starts at 1, so the Key with value 0 is not required to have a place.
  for (size_t k = 1; k < placed.size(); ++k) {
    if (static_cast<Key>(k) == Key::Break) continue;  // Ctrl with Pause, not a place of its own
    EXPECT_TRUE(placed[k]) << "pc::Key " << k;
  }
}

}  // namespace
}  // namespace pc::window
