// platform/host/window/sdl_keys.h: SDL keyboard events as the PC keyboard would have sent them.
//
// Port 0x60 follows the physical keys (real make and break codes, from the scancode). The BIOS
// keystroke of a character key comes from the text SDL reports for it, so the user's layout and
// dead keys decide the character (mapped to CP437) while the scan code stays that of the key
// pressed. Keys without text (Enter, arrows, F-keys) and Ctrl or Alt combinations are typed from
// the scancode, as an enhanced keyboard BIOS gives them; Ctrl-C and Ctrl-Break are the break key.
#pragma once

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/keymap.h"

namespace pc::window {

// What one event does to the machine, in order: codes reach port 0x60, then (delivery
// Keystroke) ascii and scan join the BIOS queue, or (CtrlBreak) the break key is pressed.
struct KeyEffect {
  std::vector<uint8_t> port;
  KeyDelivery delivery = KeyDelivery::PortOnly;
  uint8_t ascii = 0;
  uint8_t scan = 0;
  bool operator==(const KeyEffect&) const = default;
};

class SdlKeyboard {
 public:
  // Takes SDL_KEYDOWN, SDL_KEYUP and SDL_TEXTINPUT; other events give nothing.
  std::vector<KeyEffect> translate(const SDL_Event& event);
  // Every key still down comes up (the window lost the focus: no key may stick).
  std::vector<KeyEffect> release_all();

 private:
  std::vector<KeyEffect> key_down(const SDL_KeyboardEvent& key);
  std::vector<KeyEffect> key_up(const SDL_KeyboardEvent& key);
  std::vector<KeyEffect> text(const char* utf8);

  std::vector<SDL_Scancode> held_;     // in the order they went down
  uint8_t text_scan_ = 0;              // scan code of the key whose text is awaited
  bool swallow_text_ = false;          // the last key was typed as a Ctrl or Alt combination
};

// Set-1 make codes of a physical key (E0-prefixed for the grey keys); empty for keys a PC
// keyboard does not have.
std::vector<uint8_t> make_codes(SDL_Scancode scancode);
std::vector<uint8_t> break_codes(SDL_Scancode scancode);

}  // namespace pc::window
