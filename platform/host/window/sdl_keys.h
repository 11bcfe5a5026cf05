// platform/host/window/sdl_keys.h: SDL keyboard events as the PC keyboard would have sent them.
//
// Port 0x60 follows the physical keys (real make and break codes, from the scancode). The BIOS
// keystroke of a character key comes from the text SDL reports for it, so the user's layout and
// dead keys decide the character (mapped to CP437) while the scan code stays that of the key
// pressed. Keys without text (Enter, arrows, F-keys) and Ctrl or Alt combinations are typed from
// the scancode, as an enhanced keyboard BIOS gives them; Ctrl-C and Ctrl-Break are the break key.
#pragma once

#include <SDL.h>

#include <optional>
#include <vector>

#include "platform/pc_keys.h"

namespace pc::window {

// A key going down (Machine::press_key) or coming up (Machine::release_key). The modifier keys
// are keys of their own here: PcKey::held is never set.
struct KeyChange {
  PcKey key;
  bool release = false;
  bool operator==(const KeyChange&) const = default;
};

class SdlKeyboard {
 public:
  // Takes SDL_KEYDOWN, SDL_KEYUP and SDL_TEXTINPUT; other events give nothing.
  std::vector<KeyChange> translate(const SDL_Event& event);
  // Every key still down comes up (the window lost the focus: no key may stick).
  std::vector<KeyChange> release_all();

 private:
  std::vector<KeyChange> key_down(const SDL_KeyboardEvent& key);
  std::vector<KeyChange> key_up(const SDL_KeyboardEvent& key);
  std::vector<KeyChange> text(const char* utf8);

  std::vector<SDL_Scancode> held_;     // in the order they went down
  uint8_t text_scan_ = 0;              // scan code of the key whose text is awaited
  bool swallow_text_ = false;          // the last key was typed as a Ctrl or Alt combination
};

// The PC key at the place of a physical key; nothing for keys a PC keyboard does not have.
std::optional<Key> pc_key_at(SDL_Scancode scancode);

}  // namespace pc::window
