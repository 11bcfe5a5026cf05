// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/page_input.h: what the page hands the worker between two of the host's
// sleeps, filled by the entries that the page's messages call (web_key_event, web_text_event,
// web_release_keys, web_start).
#pragma once

#include <cstdint>
#include <deque>

#include "platform/host/core/key_stamps.h"
#include "platform/host/web/dom_keys.h"

namespace pc::web {

struct PageInput {
  DomKeyboard keyboard;
  std::deque<TimedKey> keys;  // in time order, stamped on the worker's clock
  bool started = false;       // the gate was passed
  uint64_t last_down_us = 0;  // when the last key went down, on the worker's clock
};

}  // namespace pc::web
