// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminfo.h: what the terminfo database says about TERM.
#pragma once

#include <string>

namespace pc::terminal {

// Whether the terminal TERM names can move the cursor to any cell (terminfo's cup). A TERM the
// database does not know, or none, is taken for an ANSI terminal that can.
bool can_position_cursor(const std::string& term);

// Whether TERM's entry sets the cursor's shape (the extended capability Ss, DECSCUSR).
bool has_cursor_style(const std::string& term);

}  // namespace pc::terminal
