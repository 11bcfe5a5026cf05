// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/capture_keys.cpp: the modifiers held back, the capture combinations
// recognised, their releases swallowed.
#include "platform/host/window/capture_keys.h"

#include <algorithm>

namespace pc::window {
namespace {

// Sorts each event into one of three fates: passed on, held back or dropped. take() works on two
// lists: held_ keeps presses of Ctrl and Alt with their own stamps until a later event decides
// them, and swallowed_ keeps the codes of dropped presses until their releases come. request_for()
// reads the modifiers in the event itself, not held_, so a combination is still recognised after
// its Ctrl has been let through.
std::optional<CaptureRequest> request_for(const SDL_KeyboardEvent& key) {
  const Uint16 mod = key.keysym.mod;
  const bool ctrl = (mod & KMOD_CTRL) != 0;
  const bool alt = (mod & KMOD_ALT) != 0;
  if (!ctrl || (mod & KMOD_SHIFT) != 0) return std::nullopt;
  switch (key.keysym.scancode) {
    case SDL_SCANCODE_F5: return alt ? CaptureRequest::Video : CaptureRequest::Picture;
    // The explicit optional gives both arms one type, which nullopt and a bare enumerator lack.
    case SDL_SCANCODE_F6: return alt ? std::nullopt : std::optional(CaptureRequest::Video);
    case SDL_SCANCODE_F7: return CaptureRequest::OplLog;
    default: return std::nullopt;
  }
}

}  // namespace

bool CaptureKeys::is_held_modifier(SDL_Scancode code) {
  return code == SDL_SCANCODE_LCTRL || code == SDL_SCANCODE_RCTRL || code == SDL_SCANCODE_LALT ||
         code == SDL_SCANCODE_RALT;
}

CaptureKeys::Outcome CaptureKeys::take(const SDL_Event& event, uint64_t stamp_us) {
  Outcome out;
  const auto let_through = [&] {
    out.pass = std::move(held_);
    held_.clear();
    out.pass.push_back({event, stamp_us});
  };
  if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) {
    let_through();
    return out;
  }
  const SDL_Scancode code = event.key.keysym.scancode;
  const auto swallowed = std::find(swallowed_.begin(), swallowed_.end(), code);
  if (event.type == SDL_KEYUP) {
    if (swallowed != swallowed_.end()) {
      swallowed_.erase(swallowed);
      return out;  // the release of a key the program never saw go down
    }
    let_through();
    return out;
  }
  if (swallowed != swallowed_.end()) return out;  // a repeat of a swallowed key
  if (const auto request = request_for(event.key)) {
    if (event.key.repeat == 0) out.request = request;
    // Ctrl, then F5: both codes go in, so their releases are dropped in whichever order they come.
    for (const Stamped& h : held_) swallowed_.push_back(h.event.key.keysym.scancode);
    held_.clear();
    swallowed_.push_back(code);
    return out;
  }
  if (is_held_modifier(code)) {
    const bool already = std::any_of(held_.begin(), held_.end(), [&](const Stamped& h) {
      return h.event.key.keysym.scancode == code;
    });
    // Auto-repeats of a held key add nothing, so the first press keeps its stamp.
    if (!already) held_.push_back({event, stamp_us});
    return out;
  }
  let_through();
  return out;
}

void CaptureKeys::reset() {
  held_.clear();
  swallowed_.clear();
}

}  // namespace pc::window
