// The browser's keyboard events through the PC keyboard: make and break codes of the physical
// keys, BIOS keystrokes from what the layout typed (dead keys included), combinations as an
// enhanced BIOS gives them, the break key, and no key left down after a focus loss.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/web/dom_keys.h"

namespace pc::web {
namespace {

// Drives DomKeyboard with scripted browser events and compares what comes out as one line of text.
// An Ev built by down or up goes through run to key_down or key_up, and describe writes the
// resulting KeyChange list as port codes and keystrokes. The keyboard remembers which keys are
// held between events, so the order within a script matters, and the focus test relies on that
// memory through held and release_all.
struct Ev {
  bool down;
  const char* code;
  const char* key;
  uint8_t mods;
};

Ev down(const char* code, const char* key, uint8_t mods = 0) { return {true, code, key, mods}; }
Ev up(const char* code) { return {false, code, "", 0}; }

// Changes as "1D" port codes, "=03/2E" a keystroke (ascii/scan), "=BREAK"; joined by |.
std::string describe(const std::vector<KeyChange>& changes) {
  std::string out;
  char buf[16];
  for (const KeyChange& c : changes) {
    std::string one;
    // A release is written with its break codes alone; the keystroke and break-key parts below
    // apply to a key going down.
    for (uint8_t code : c.release ? break_codes(c.key) : make_codes(c.key)) {
      std::snprintf(buf, sizeof buf, "%s%02X", one.empty() ? "" : " ", code);
      one += buf;
    }
    if (!c.release && c.key.typed == Typed::Keystroke) {
      std::snprintf(buf, sizeof buf, "%s=%02X/%02X", one.empty() ? "" : " ", c.key.stroke.ascii, c.key.stroke.scan);
      one += buf;
    } else if (!c.release && c.key.typed == Typed::Break) {
      one += one.empty() ? "=BREAK" : " =BREAK";
    }
    out += (out.empty() ? "" : "|") + one;
  }
  return out;
}

std::string run(DomKeyboard& keyboard, const std::vector<Ev>& events) {
  std::string out;
  for (const Ev& e : events) {
    const auto effects = e.down ? keyboard.key_down(e.code, e.key, e.mods) : keyboard.key_up(e.code);
    const std::string one = describe(effects);
    // An event that changes nothing adds no separator either, so a dead key or an unknown key
    // leaves no empty field in the expected text.
    if (!one.empty()) out += (out.empty() ? "" : "|") + one;
  }
  return out;
}

TEST(DomKeys, EventsBecomePortCodesAndKeystrokes) {
  struct Case {
    const char* what;
    std::vector<Ev> events;
    const char* expected;
  };
  // The port code follows the physical key and the ASCII part follows the layout: KeyQ typing "a"
  // gives 10 =61/10, and with Ctrl 10 =01/10. Composed text is converted to CP437, so the UTF-8
  // bytes C3 AA become 88 on the E key's scan code 12. The AltGr row also has the Ctrl and Alt
  // bits set and must still type its character.
  const Case cases[] = {
      {"a letter", {down("KeyA", "a"), up("KeyA")}, "1E =61/1E|9E"},
      {"the layout's character keeps the key's scan code (AZERTY)", {down("KeyQ", "a")}, "10 =61/10"},
      {"a dead key types nothing; the next key brings the composed character",
       {down("BracketLeft", "Dead"), up("BracketLeft"), down("KeyE", "\xC3\xAA")}, "1A|9A|12 =88/12"},
      {"a character outside CP437 reaches the port only", {down("KeyE", "\xE2\x82\xAC")}, "12"},
      {"Enter, an arrow (grey, E0)", {down("Enter", "Enter"), down("ArrowUp", "ArrowUp"), up("ArrowUp")},
       "1C =0D/1C|E0 48 =00/48|E0 C8"},
      {"Shift alone is a port code", {down("ShiftLeft", "Shift", kDomShift), up("ShiftLeft")}, "2A|AA"},
      {"Ctrl-C is the letter's control code", {down("KeyC", "c", kDomCtrl)}, "2E =03/2E"},
      {"Ctrl takes the layout's letter", {down("KeyQ", "a", kDomCtrl)}, "10 =01/10"},
      {"Alt takes the key's place", {down("KeyQ", "a", kDomAlt)}, "10 =00/10"},
      {"AltGr picks a character, not a combination", {down("Digit2", "@", kDomCtrl | kDomAlt | kDomAltGraph)},
       "03 =40/03"},
      {"Ctrl+Pause is the break key", {down("Pause", "Cancel", kDomCtrl)}, "E0 46 E0 C6 =BREAK"},
      {"the keypad with Num Lock types digits, without it moves", {down("Numpad8", "8"), down("Numpad8", "ArrowUp")},
       "48 =38/48|48 =00/48"},
      {"a key the PC lacks does nothing", {down("AudioVolumeUp", "AudioVolumeUp"), up("AudioVolumeUp")}, ""},
      {"a release never seen going down is ignored", {up("KeyA")}, ""},
  };
  for (const Case& c : cases) {
    // A new keyboard for each case, since a key left down by one script would change the outcome
    // of the next.
    DomKeyboard keyboard;
    EXPECT_EQ(run(keyboard, c.events), c.expected) << c.what;
  }
}

TEST(DomKeys, FocusLossReleasesEveryHeldKeyOnce) {
  DomKeyboard keyboard;
  run(keyboard, {down("ShiftLeft", "Shift", kDomShift), down("ArrowLeft", "ArrowLeft", kDomShift), down("KeyA", "A")});
  EXPECT_EQ(keyboard.held(), 3u);
  // Released in reverse order of pressing: A (9E), the arrow (E0 CB), then Shift (AA), so Shift
  // outlasts the keys pressed under it.
  EXPECT_EQ(describe(keyboard.release_all()), "9E|E0 CB|AA");
  EXPECT_EQ(keyboard.held(), 0u);
  EXPECT_EQ(describe(keyboard.release_all()), "");
  // The browser may still deliver the key-up afterwards; it must not produce a second break code.
  EXPECT_EQ(run(keyboard, {up("KeyA")}), "");
}

}  // namespace
}  // namespace pc::web
