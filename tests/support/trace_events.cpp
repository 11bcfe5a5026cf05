// SPDX-License-Identifier: GPL-2.0-or-later
// trace_events.cpp: trace files parsed line by line, events recorded, and events picked by name.
#include "tests/support/trace_events.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <sstream>

#include "tests/support/files.h"

namespace test_support {

// Turns a trace file into lines with their time and name, and keeps events recorded in this
// process for comparing and filtering. A line that is not valid JSON, even an empty one, or lacks
// "t" or "ev" makes the parser throw.
std::vector<TraceLine> read_trace(const std::filesystem::path& path) {
  std::vector<TraceLine> lines;
  std::istringstream text(read_file(path));
  for (std::string line; std::getline(text, line);) {
    const nlohmann::json json = nlohmann::json::parse(line);
    TraceLine event;
    // Milliseconds to whole microseconds, 16.683 to 16683; rounded, since the product may fall
    // just under the whole number and a plain cast would lose one.
    event.t_us = static_cast<uint64_t>(std::llround(json.at("t").get<double>() * 1000.0));
    event.name = json.at("ev").get<std::string>();
    event.line = line;
    lines.push_back(event);
  }
  return lines;
}

std::ostream& operator<<(std::ostream& out, const Event& e) {
  return out << "{" << e.t_us << " us, " << e.name << ", " << e.fields << "}";
}

std::vector<Event> named(const std::vector<Event>& events, std::string_view name) {
  std::vector<Event> out;
  for (const Event& e : events) {
    if (e.name == name) out.push_back(e);
  }
  return out;
}

void TraceRecorder::event(uint64_t t_us, std::string_view name, std::string_view fields) {
  events.push_back({t_us, std::string(name), std::string(fields)});
}

}  // namespace test_support
