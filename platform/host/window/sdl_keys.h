// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/sdl_keys.h: SDL keyboard events as the PC keyboard would have sent them.
//
// The scancode names the physical key (the table of places); the text SDL reports after it is
// what the user's layout and dead keys made of it, which the layout keyboard types (mapped to
// CP437) on the key's own scan code.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/host/core/layout_keyboard.h"

namespace pc::window {

class SdlKeyboard {
 public:
  // Takes SDL_KEYDOWN, SDL_KEYUP and SDL_TEXTINPUT; other events give nothing.
  std::vector<KeyChange> translate(const SDL_Event& event);
  // Every key still down comes up (the window lost the focus: no key may stick).
  std::vector<KeyChange> release_all() { return keys_.release_all(); }

 private:
  std::vector<KeyChange> key_down(const SDL_KeyboardEvent& key);
  std::vector<KeyChange> key_up(const SDL_KeyboardEvent& key);
  std::vector<KeyChange> text(const char* utf8);

  LayoutKeyboard keys_;
};

// The PC key at the place of a physical key; nothing for keys a PC keyboard does not have.
std::optional<Key> pc_key_at(SDL_Scancode scancode);

}  // namespace pc::window
