// trace_events.cpp: trace files parsed line by line, and events picked by name.
#include "tests/support/trace_events.h"

#include <cmath>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tests/support/files.h"

namespace program_test {

std::vector<TraceLine> read_trace(const std::filesystem::path& path) {
  std::vector<TraceLine> lines;
  std::istringstream text(read_file(path));
  for (std::string line; std::getline(text, line);) {
    const nlohmann::json json = nlohmann::json::parse(line);
    TraceLine event;
    event.t_us = static_cast<uint64_t>(std::llround(json.at("t").get<double>() * 1000.0));
    event.name = json.at("ev").get<std::string>();
    event.line = line;
    lines.push_back(event);
  }
  return lines;
}

std::vector<const Event*> named(const std::vector<Event>& events, const std::string& name) {
  std::vector<const Event*> out;
  for (const Event& e : events) {
    if (e.name == name) out.push_back(&e);
  }
  return out;
}

}  // namespace program_test
