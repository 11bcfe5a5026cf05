// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/capture_keys.h: the capture keys taken out of the window's key events
// before the program sees any of them, the Ctrl and Alt held for them included.
//
// The keys of the DOS emulators their users know: Ctrl+F5 saves the picture; Ctrl+F6 starts and
// stops a video with its sound (where those emulators record the sound); Ctrl+F7 starts and stops
// an OPL log. Ctrl+Alt+F5 and Ctrl+Alt+F7, those emulators' own video and OPL keys, work too
// where they reach the window (an X server keeps Ctrl+Alt+F-keys to switch consoles). A program
// sees every other key, Ctrl and Alt alone too (any key ends bbsintro), so a Ctrl or an Alt
// going down is held back until the next key says what it is part of: a capture key drops it,
// anything else (another key, or its own release) lets it through first, at the time it was
// pressed.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/host/window/mailbox.h"

namespace pc::window {

class CaptureKeys {
 public:
  struct Stamped {
    SDL_Event event{};
    uint64_t stamp_us = 0;
  };
  struct Outcome {
    std::optional<CaptureRequest> request;
    std::vector<Stamped> pass;  // to the program, in this order (held ones first)
  };

  // A key or text event that happened at stamp_us.
  Outcome take(const SDL_Event& event, uint64_t stamp_us);
  // The window lost the keyboard: what is held is dropped with the keys the program sees
  // released.
  void reset();

 private:
  static bool is_held_modifier(SDL_Scancode code);
  std::vector<Stamped> held_;
  std::vector<SDL_Scancode> swallowed_;  // down events dropped, whose up is dropped too
};

}  // namespace pc::window
