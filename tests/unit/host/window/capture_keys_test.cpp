// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/host/window/capture_keys_test.cpp: which key events reach the program, and when,
// around the capture keys.
#include "platform/host/window/capture_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pc::window::CaptureKeys;
using pc::window::CaptureRequest;

// One key event: "+" down or "-" up, the key, and the modifiers held with it.
struct Step {
  char edge;
  SDL_Scancode key;
  Uint16 mod;
};

// The event starts zeroed, so its repeat flag is 0 and it counts as a fresh press unless the
// caller sets the flag afterwards.
SDL_Event key_event(const Step& s) {
  SDL_Event e{};
  e.type = s.edge == '+' ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.scancode = s.key;
  e.key.keysym.mod = s.mod;
  return e;
}

// What the program gets: each event as edge and key at its stamp (the step's index), and the
// requests in order.
struct Seen {
  // Every entry ends with a space, the last one included, so the expected strings do too: "+ctrl@0
  // -ctrl@1 ".
  std::string passed;
  std::vector<CaptureRequest> requests;
};

// A key without a name here comes out as "?", which makes an unexpected key fail the comparison
// instead of vanishing from it.
std::string name(SDL_Scancode key) {
  switch (key) {
    case SDL_SCANCODE_LCTRL: return "ctrl";
    case SDL_SCANCODE_LALT: return "alt";
    case SDL_SCANCODE_LSHIFT: return "shift";
    case SDL_SCANCODE_F5: return "F5";
    case SDL_SCANCODE_F6: return "F6";
    case SDL_SCANCODE_F7: return "F7";
    case SDL_SCANCODE_C: return "c";
    default: return "?";
  }
}

// Plays the steps through one CaptureKeys, so what it holds back at one step can come out at a
// later one. A single call may therefore pass several events, and they are appended in the order
// given.
Seen run(const std::vector<Step>& steps) {
  CaptureKeys keys;
  Seen seen;
  for (size_t i = 0; i < steps.size(); ++i) {
    // The index serves as the time stamp. In the Ctrl+C case the Ctrl press is held back at step 0
    // and appears later still marked 0, ahead of the C marked 1, which shows that the delay does
    // not change its time.
    const auto out = keys.take(key_event(steps[i]), i);
    if (out.request) seen.requests.push_back(*out.request);
    for (const auto& k : out.pass) {
      seen.passed += std::string(k.event.type == SDL_KEYDOWN ? "+" : "-") +
                     name(k.event.key.keysym.scancode) + "@" + std::to_string(k.stamp_us) + " ";
    }
  }
  return seen;
}

constexpr Uint16 kCtrl = KMOD_LCTRL;
constexpr Uint16 kAlt = KMOD_LALT;

// Covers the combinations that are taken and their near misses. Ctrl+F5 asks for a picture, but
// with Alt added it asks for a video, as Ctrl+F6 does; Ctrl+F7 asks for the OPL log with or
// without Alt. Shift with Ctrl+F5, or Alt with Ctrl+F6, leaves the whole combination to the
// program.
TEST(CaptureKeys, CaptureKeysAreTakenAndEveryOtherKeyPassesAtItsOwnTime) {
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::string passed;
    std::vector<CaptureRequest> requests;
  };
  // The modifiers of a step are those in force after the key has moved, so a Ctrl press already
  // carries kCtrl and its release carries 0. The last case ends with keys still down: F6 at step
  // 10 has to bring out the Ctrl of step 8 and the Alt of step 9 before itself.
  const Case cases[] = {
      {"Ctrl+F5: a picture, nothing for the program",
       {{'+', SDL_SCANCODE_LCTRL, kCtrl},
        {'+', SDL_SCANCODE_F5, kCtrl},
        {'-', SDL_SCANCODE_F5, kCtrl},
        {'-', SDL_SCANCODE_LCTRL, 0}},
       "",
       {CaptureRequest::Picture}},
      {"Ctrl+F6 and Ctrl+F7 under one Ctrl",
       {{'+', SDL_SCANCODE_LCTRL, kCtrl},
        {'+', SDL_SCANCODE_F6, kCtrl},
        {'-', SDL_SCANCODE_F6, kCtrl},
        {'+', SDL_SCANCODE_F7, kCtrl},
        {'-', SDL_SCANCODE_F7, kCtrl},
        {'-', SDL_SCANCODE_LCTRL, 0}},
       "",
       {CaptureRequest::Video, CaptureRequest::OplLog}},
      {"Ctrl+Alt+F5 and Ctrl+Alt+F7 where they arrive",
       {{'+', SDL_SCANCODE_LCTRL, kCtrl},
        {'+', SDL_SCANCODE_LALT, kCtrl | kAlt},
        {'+', SDL_SCANCODE_F5, kCtrl | kAlt},
        {'-', SDL_SCANCODE_F5, kCtrl | kAlt},
        {'+', SDL_SCANCODE_F7, kCtrl | kAlt},
        {'-', SDL_SCANCODE_F7, kCtrl | kAlt},
        {'-', SDL_SCANCODE_LALT, kCtrl},
        {'-', SDL_SCANCODE_LCTRL, 0}},
       "",
       {CaptureRequest::Video, CaptureRequest::OplLog}},
      {"Ctrl alone reaches the program, down at its own time",
       {{'+', SDL_SCANCODE_LCTRL, kCtrl}, {'-', SDL_SCANCODE_LCTRL, 0}},
       "+ctrl@0 -ctrl@1 ",
       {}},
      {"Ctrl+C: the Ctrl before the C",
       {{'+', SDL_SCANCODE_LCTRL, kCtrl},
        {'+', SDL_SCANCODE_C, kCtrl},
        {'-', SDL_SCANCODE_C, kCtrl},
        {'-', SDL_SCANCODE_LCTRL, 0}},
       "+ctrl@0 +c@1 -c@2 -ctrl@3 ",
       {}},
      {"F5 without Ctrl, Ctrl+Shift+F5 and Ctrl+Alt+F6 are the program's",
       {{'+', SDL_SCANCODE_F5, 0},
        {'-', SDL_SCANCODE_F5, 0},
        {'+', SDL_SCANCODE_LSHIFT, KMOD_LSHIFT},
        {'+', SDL_SCANCODE_LCTRL, kCtrl | KMOD_LSHIFT},
        {'+', SDL_SCANCODE_F5, kCtrl | KMOD_LSHIFT},
        {'-', SDL_SCANCODE_F5, kCtrl | KMOD_LSHIFT},
        {'-', SDL_SCANCODE_LCTRL, KMOD_LSHIFT},
        {'-', SDL_SCANCODE_LSHIFT, 0},
        {'+', SDL_SCANCODE_LCTRL, kCtrl},
        {'+', SDL_SCANCODE_LALT, kCtrl | kAlt},
        {'+', SDL_SCANCODE_F6, kCtrl | kAlt}},
       "+F5@0 -F5@1 +shift@2 +ctrl@3 +F5@4 -F5@5 -ctrl@6 -shift@7 +ctrl@8 +alt@9 +F6@10 ",
       {}},
  };
  for (const Case& c : cases) {
    // Names the failing case in the output of both checks below.
    SCOPED_TRACE(c.what);
    const Seen seen = run(c.steps);
    EXPECT_EQ(seen.passed, c.passed);
    EXPECT_EQ(seen.requests, c.requests);
  }
}

// Works on CaptureKeys directly, because run has no step for a repeat or a lost focus.
TEST(CaptureKeys, AHeldCaptureKeyAsksOnceAndAFocusLossForgetsWhatWasHeld) {
  CaptureKeys keys;
  SDL_Event ctrl = key_event({'+', SDL_SCANCODE_LCTRL, kCtrl});
  EXPECT_TRUE(keys.take(ctrl, 0).pass.empty());
  SDL_Event f5 = key_event({'+', SDL_SCANCODE_F5, kCtrl});
  EXPECT_EQ(keys.take(f5, 1).request, CaptureRequest::Picture);
  // SDL marks the presses it generates for a held key this way. They must neither ask for another
  // picture nor reach the program as an F5.
  f5.key.repeat = 1;
  EXPECT_FALSE(keys.take(f5, 2).request.has_value());
  EXPECT_TRUE(keys.take(f5, 3).pass.empty());
  keys.reset();
  // After the loss the next Ctrl is new: its release passes with it.
  EXPECT_TRUE(keys.take(ctrl, 4).pass.empty());
  // The two events are the Ctrl press held back at stamp 4 and this release. After a capture the
  // release of Ctrl passes nothing, as the Ctrl+F5 case shows, so a count of 2 proves that reset
  // cleared the memory of the earlier capture.
  EXPECT_EQ(keys.take(key_event({'-', SDL_SCANCODE_LCTRL, 0}), 5).pass.size(), 2u);
}

}  // namespace
