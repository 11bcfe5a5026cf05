// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/core/layout_keyboard.h: a host's keys and the user's layout, as the PC keyboard
// sends them.
//
// Port 0x60 follows the physical key: its place on the PC keyboard gives the set-1 make and break
// codes. The BIOS keystroke of a character key comes from the text the user's layout makes of it,
// so the layout and its dead keys decide the character (mapped to CP437) while the scan code stays
// the key's own. Keys without text and Ctrl or Alt combinations are typed from the physical key,
// as an enhanced keyboard BIOS gives them; Ctrl-C and Ctrl+Pause (Break) are the break key.
//
// Each host keeps a table of its own key codes (KeyPlace rows) and reads its own events into
// LayoutKeyboard::Press; what the keys then type is decided here, the same for every host.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/machine/pc_keys.h"

namespace pc {

// A key going down (Machine::press_key) or coming up (Machine::release_key). The modifier keys
// are keys of their own here: PcKey::held is never set.
struct KeyChange {
  PcKey key;
  bool release = false;
  bool operator==(const KeyChange&) const = default;
};

// One row of a host's code table: the host's code for a physical key and the PC key at its place.
template <class Code>
struct KeyPlace {
  Code code;
  Key key;
};

// The row of a host's code table that holds code; nothing for a key the PC keyboard lacks.
template <class Code, size_t N>
constexpr std::optional<size_t> place_of(const KeyPlace<Code> (&table)[N], const Code& code) {
  for (size_t row = 0; row < N; ++row) {
    if (table[row].code == code) return row;
  }
  return std::nullopt;
}

class LayoutKeyboard {
 public:
  // A key going down (repeats included), as the host read it.
  struct Press {
    size_t place = 0;           // the key's row in the host's code table
    Key key = Key::None;        // the PC key at that place
    uint8_t mods = 0;           // kShift, kCtrl, kAlt as the PC sees them (AltGr is none of them)
    bool keypad_types = false;  // a keypad key types its digit or point, not a cursor move
    std::optional<char32_t> text;  // the character the layout typed, where the event says it
    char32_t letter =
        0;  // the lower-case letter the layout puts on the key, for Ctrl; else ignored
  };

  std::vector<KeyChange> key_down(const Press& press);
  std::vector<KeyChange> key_up(size_t place);
  // The text the layout made of the last key, for hosts where it arrives after the key: each
  // character a keystroke on that key's scan code. Nothing after a Ctrl or Alt combination, whose
  // keystroke the key itself gave.
  std::vector<KeyChange> text(std::u32string_view characters);
  // Text that no key made (an input method, a phone's on-screen keyboard): each character a
  // keystroke on the US key that carries it, or with no scan code where none does.
  std::vector<KeyChange> keyless_text(std::u32string_view characters);
  // Every key still down comes up (the host lost the focus: no key may stick).
  std::vector<KeyChange> release_all();
  size_t held() const { return held_.size(); }

 private:
  struct Held {
    size_t place;
    Key key;
  };
  std::vector<Held> held_;     // in the order they went down
  uint8_t text_scan_ = 0;      // scan code of the key whose text may follow
  bool swallow_text_ = false;  // the last key was typed as a Ctrl or Alt combination
};

}  // namespace pc
