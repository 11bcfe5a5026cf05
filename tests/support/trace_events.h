// trace_events.h: a program's trace as a test reads it: from headless-run's file or caught in this process.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/trace.h"

namespace program_test {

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
};

// A machine's trace kept as events, in order.
class RecordingTrace : public pc::Trace {
 public:
  explicit RecordingTrace(std::vector<Event>& events) : events_(events) {}
  void event(uint64_t t_us, std::string_view name, std::string_view fields) override {
    events_.push_back({t_us, std::string(name), std::string(fields)});
  }

 private:
  std::vector<Event>& events_;
};

// The events of this name, in order.
std::vector<const Event*> named(const std::vector<Event>& events, const std::string& name);

}  // namespace program_test
