// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/page_input.cpp: the entries the page's messages call (js/worker_pre.js), each
// with the input the host attached.
#include "platform/host/web/page_input.h"

#include <emscripten.h>

#include <algorithm>

extern "C" {

EMSCRIPTEN_KEEPALIVE void web_key_event(void* input, const char* code, const char* key, int mods,
                                        int down, double age_ms) {
  auto& in = *static_cast<pc::web::PageInput*>(input);
  const uint64_t now = pc::RealtimeClock::monotonic_us();
  const auto age = static_cast<uint64_t>(std::max(0.0, age_ms) * 1000.0);
  uint64_t at = now - std::min(now, age);
  if (!in.keys.empty()) at = std::max(at, in.keys.back().monotonic_us);  // in order, never back
  // A key comes up no sooner than the hold time after it went down, so that a program polling
  // port 0x60 at each refresh sees it down, however quickly the page saw it come up.
  if (!down) at = std::max(at, in.last_down_us + pc::kKeyHold_us);
  const auto changes =
      down ? in.keyboard.key_down(code, key, static_cast<uint8_t>(mods)) : in.keyboard.key_up(code);
  if (down && !changes.empty()) in.last_down_us = at;
  for (const auto& c : changes) in.keys.push_back({at, c});
}

// Text from the page's text input: each character a keystroke, now.
EMSCRIPTEN_KEEPALIVE void web_text_event(void* input, const char* text) {
  auto& in = *static_cast<pc::web::PageInput*>(input);
  uint64_t at = pc::RealtimeClock::monotonic_us();
  if (!in.keys.empty()) at = std::max(at, in.keys.back().monotonic_us);
  for (const auto& c : in.keyboard.text(text)) in.keys.push_back({at, c});
}

EMSCRIPTEN_KEEPALIVE void web_release_keys(void* input) {
  auto& in = *static_cast<pc::web::PageInput*>(input);
  uint64_t at = pc::RealtimeClock::monotonic_us();
  if (!in.keys.empty()) at = std::max(at, in.keys.back().monotonic_us);
  for (const auto& c : in.keyboard.release_all()) in.keys.push_back({at, c});
}

EMSCRIPTEN_KEEPALIVE void web_start(void* input) {
  static_cast<pc::web::PageInput*>(input)->started = true;
}
}
