// platform/host/web/dom_keys.h: the browser's keyboard events as the PC keyboard would have sent them.
//
// Port 0x60 follows the physical key (KeyboardEvent.code gives its set-1 make and break codes).
// The BIOS keystroke of a character key comes from KeyboardEvent.key, so the user's layout and
// dead keys decide the character (mapped to CP437) while the scan code stays the key's own. Keys
// without text and Ctrl or Alt combinations are typed from the physical key, as an enhanced
// keyboard BIOS gives them; Ctrl-C, Ctrl+Pause and Ctrl+Break are the break key.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc_keys.h"

namespace pc::web {

// KeyboardEvent modifier state, as the page passes it.
constexpr uint8_t kDomShift = 1;
constexpr uint8_t kDomCtrl = 2;
constexpr uint8_t kDomAlt = 4;
constexpr uint8_t kDomAltGraph = 8;  // picks characters; not Alt
constexpr uint8_t kDomNumLock = 16;

// A key going down (Machine::press_key) or coming up (Machine::release_key). The modifier keys
// are keys of their own here: PcKey::held is never set.
struct KeyChange {
  PcKey key;
  bool release = false;
  bool operator==(const KeyChange&) const = default;
};

class DomKeyboard {
 public:
  // A keydown (repeats included) with KeyboardEvent.code, .key and the modifiers.
  std::vector<KeyChange> key_down(std::string_view code, std::string_view key, uint8_t mods);
  std::vector<KeyChange> key_up(std::string_view code);
  // Every key still down comes up (the page lost the focus: no key may stick).
  std::vector<KeyChange> release_all();
  size_t held() const { return held_.size(); }
  // Whether the page should keep the event from the browser (a key the PC has).
  static bool known(std::string_view code);

 private:
  std::vector<std::string> held_;  // codes, in the order they went down
};

}  // namespace pc::web
