// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/headless/json_trace.cpp: JSON lines of the machine's events on the virtual clock.
#include "platform/host/headless/json_trace.h"

#include "platform/host/headless/headless_host.h"

namespace pc {

void JsonLinesTrace::event(uint64_t t_us, std::string_view name, std::string_view fields) {
  text_ += "{\"t\":" + format_ms(t_us) + ",\"ev\":\"" + std::string(name) + "\"";
  if (!fields.empty()) {
    text_ += ',';
    text_ += fields;
  }
  text_ += "}\n";
}

}  // namespace pc
