// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/trace_event.cpp: events into the optional trace, with their JSON encoding.
#include <cstdio>

#include "platform/machine/machine_state.h"

namespace pc {

void trace_event(Machine::State& s, std::string_view name, std::string_view fields) {
  if (s.trace != nullptr) s.trace->event(time_us(s), name, fields);
}

// Bytes are CP437 or arbitrary; each stands for the code point of its value, so the text is
// valid JSON and every byte can be read back.
std::string json_string(std::string_view bytes) {
  std::string out = "\"";
  for (const char ch : bytes) {
    const auto b = static_cast<unsigned char>(ch);
    switch (b) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (b < 0x20 || b >= 0x7F) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", b);
          out += escape;
        } else {
          out += ch;
        }
    }
  }
  out += '"';
  return out;
}

}  // namespace pc
