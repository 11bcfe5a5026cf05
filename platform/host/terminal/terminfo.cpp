// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminfo.cpp: the terminfo lookup, kept apart because <term.h> defines
// macros with common names.
#include "platform/host/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

namespace pc::terminal {

bool can_position_cursor(const std::string& term) {
  if (term.empty()) return true;
  int error = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(term.c_str(), -1, &error) != OK) return true;
  const char* cup = tigetstr(const_cast<char*>("cup"));
  const bool can = cup != nullptr && cup != reinterpret_cast<char*>(-1);
  TERMINAL* const ours = cur_term;
  set_curterm(previous);
  del_curterm(ours);
  return can;
}

}  // namespace pc::terminal
