// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/reply_parser.h: what a terminal's answer to one of our queries says.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace pc::terminal {

struct Rgb16 {
  uint16_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb16&) const = default;
};

enum class ReplyKind : uint8_t {
  PaletteColour,        // OSC 4 ; [index ;] rgb:R/G/B  (tmux 3.3a leaves the index out)
  ModeReport,           // DECRPM: CSI ? mode ; value $ y
  KittyFlags,           // CSI ? flags u
  DeviceAttributes,     // DA1: CSI ? ... c, the end of our burst of queries
  SecondaryAttributes,  // DA2: CSI > id ; version ; ... c
  SgrReport,  // DECRQSS for SGR: DCS 1 $ r ... m ST (truecolour if our 48:2 test colour is in it)
  CursorStyleReport,  // DECRQSS for DECSCUSR: DCS 1 $ r shape SP q ST
  TermcapReport,      // XTGETTCAP: DCS 1 + r name[=value] ST (found) or DCS 0 + r ST
  CursorPosition,     // CPR: CSI row ; column R, or DECXCPR: CSI ? row ; column [; page] R
  Other,
};

struct Reply {
  ReplyKind kind = ReplyKind::Other;
  int index = -1;  // palette index, when given
  Rgb16 colour;    // scaled to 16 bits a component
  int mode = 0;    // DECRPM mode
  int value = 0;   // DECRPM value, kitty flags, the cursor's column, DA2's id, the cursor's shape
  bool positive = false;  // SGR / termcap report: truecolour confirmed
};

Reply parse_reply(std::string_view bytes);

}  // namespace pc::terminal
