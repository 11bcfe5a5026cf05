// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/headless/json_trace.h: the event trace as JSON lines, {"t":ms,"ev":name,...} one a
// line.
#pragma once

#include <string>
#include <string_view>

#include "platform/machine/trace.h"

namespace pc {

class JsonLinesTrace : public Trace {
 public:
  void event(uint64_t t_us, std::string_view name, std::string_view fields) override;
  const std::string& text() const { return text_; }

 private:
  std::string text_;
};

}  // namespace pc
