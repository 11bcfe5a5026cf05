// SPDX-License-Identifier: GPL-2.0-or-later
// trace_events.h: a program's trace as a test reads it: from headless-run's file or recorded in
// this process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/trace.h"

namespace test_support {

// One line of a trace file (JSON lines: "t" in milliseconds, "ev" the event's name).
struct TraceLine {
  uint64_t t_us = 0;
  std::string name;
  std::string line;  // the whole JSON line
};

// The lines of a trace file; none when there is no file.
std::vector<TraceLine> read_trace(const std::filesystem::path& path);

// One event of a run in this process.
struct Event {
  uint64_t t_us = 0;
  std::string name;
  std::string fields;
  bool operator==(const Event&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Event& e);

// The events of this name, in order.
std::vector<Event> named(const std::vector<Event>& events, std::string_view name);

// The trace recorder of the suites: a machine's trace kept as events, in order.
class TraceRecorder : public pc::Trace {
 public:
  void event(uint64_t t_us, std::string_view name, std::string_view fields) override;
  std::vector<Event> named(std::string_view name) const {
    return test_support::named(events, name);
  }
  int count(std::string_view name) const { return static_cast<int>(named(name).size()); }

  std::vector<Event> events;
};

}  // namespace test_support
