// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminfo.cpp: the terminfo lookup, kept apart because <term.h> defines
// macros with common names.
#include "platform/host/terminal/terminfo.h"

#include <curses.h>
#include <term.h>

#include <optional>

namespace pc::terminal {
namespace {

// Whether TERM's entry has the string capability name; unknown when the database does not know
// TERM (or there is none).
std::optional<bool> has_string(const std::string& term, const char* name) {
  if (term.empty()) return std::nullopt;
  int error = 0;
  TERMINAL* const previous = cur_term;
  if (setupterm(term.c_str(), -1, &error) != OK) return std::nullopt;
  const char* value = tigetstr(const_cast<char*>(name));
  const bool has = value != nullptr && value != reinterpret_cast<char*>(-1);
  TERMINAL* const ours = cur_term;
  set_curterm(previous);
  del_curterm(ours);
  return has;
}

}  // namespace

bool can_position_cursor(const std::string& term) { return has_string(term, "cup").value_or(true); }

bool has_cursor_style(const std::string& term) { return has_string(term, "Ss").value_or(false); }

}  // namespace pc::terminal
