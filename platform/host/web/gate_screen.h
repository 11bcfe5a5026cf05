// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/gate_screen.h: the picture the page shows before a program starts: browsers
// start sound only after a gesture, so the run waits for a key or a click, and says so in text
// mode, in the colours of the program it will start.
#pragma once

#include <string_view>

#include "platform/machine/machine.h"

namespace pc::web {

// The line the gate shows.
inline constexpr std::string_view kGatePrompt = "press a key or click to start";

// Mode 3 with the standard font and palette, a framed box in the program's colours (appterm,
// groupintro, bbsintro; any other name gets appterm's) holding the program's name and the prompt.
VideoState gate_screen(std::string_view program);

}  // namespace pc::web
