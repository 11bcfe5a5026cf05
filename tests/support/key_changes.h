// SPDX-License-Identifier: GPL-2.0-or-later
// tests/support/key_changes.h: key changes written out for the key tests of the hosts.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/core/layout_keyboard.h"

namespace pc {

// "1D" port codes, "=03/2E" a keystroke (ascii/scan), "=BREAK"; changes joined by " | ".
inline std::string describe_key_changes(const std::vector<KeyChange>& changes) {
  std::string out;
  char buf[16];
  for (const KeyChange& c : changes) {
    EXPECT_EQ(c.key.held, 0) << "the modifier keys go down by themselves";
    std::string one;
    for (uint8_t code : c.release ? break_codes(c.key) : make_codes(c.key)) {
      std::snprintf(buf, sizeof buf, "%s%02X", one.empty() ? "" : " ", code);
      one += buf;
    }
    if (!c.release && c.key.typed == Typed::Keystroke) {
      std::snprintf(buf, sizeof buf, "%s=%02X/%02X", one.empty() ? "" : " ", c.key.stroke.ascii,
                    c.key.stroke.scan);
      one += buf;
    } else if (!c.release && c.key.typed == Typed::Break) {
      one += one.empty() ? "=BREAK" : " =BREAK";
    }
    out += (out.empty() ? "" : " | ") + one;
  }
  return out;
}

}  // namespace pc
