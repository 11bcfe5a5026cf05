// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/trace.h: the event trace of a run (mode sets, font uploads, keys read, tones,
// music calls, standard output, files written, exit), for headless-run --trace and for tests.
#pragma once

#include <cstdint>
#include <string_view>

namespace pc {

class Trace {
 public:
  virtual ~Trace() = default;
  // One event at machine time t_us. fields is the inside of a JSON object, already encoded,
  // e.g. "\"hz\":800" or "" for none. Names in use: "mode" {mode}, "font" {count},
  // "key" {code}, "tone" {hz}, "tone_off" {}, "music" {call}, "stdout" {text},
  // "file" {name, size}, "exit" {status},
  // "bell" {} (the console's bell or a full keyboard queue).
  virtual void event(uint64_t t_us, std::string_view name, std::string_view fields) = 0;
};

}  // namespace pc
