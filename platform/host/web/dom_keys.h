// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/dom_keys.h: the browser's keyboard events as the PC keyboard would have sent
// them.
//
// KeyboardEvent.code names the physical key (the table of places); KeyboardEvent.key is the text
// the user's layout and dead keys made of it, which the layout keyboard types (mapped to CP437)
// on the key's own scan code.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/host/core/layout_keyboard.h"

namespace pc::web {

// KeyboardEvent modifier state, as the page passes it.
constexpr uint8_t kDomShift = 1;
constexpr uint8_t kDomCtrl = 2;
constexpr uint8_t kDomAlt = 4;
constexpr uint8_t kDomAltGraph = 8;  // picks characters; not Alt
constexpr uint8_t kDomNumLock = 16;

class DomKeyboard {
 public:
  // A keydown (repeats included) with KeyboardEvent.code, .key and the modifiers.
  std::vector<KeyChange> key_down(std::string_view code, std::string_view key, uint8_t mods);
  std::vector<KeyChange> key_up(std::string_view code);
  // UTF-8 text that came without keys (the page's text input, a phone's keyboard).
  std::vector<KeyChange> text(std::string_view utf8);
  // Every key still down comes up (the page lost the focus: no key may stick).
  std::vector<KeyChange> release_all() { return keys_.release_all(); }
  size_t held() const { return keys_.held(); }
  // Whether the page should keep the event from the browser (a key the PC has).
  static bool known(std::string_view code);

 private:
  LayoutKeyboard keys_;
};

}  // namespace pc::web
