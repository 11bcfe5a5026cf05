// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/input_feed.cpp: decoding, release timing, delivery to the machine.
#include "platform/host/terminal/input_feed.h"

#include <algorithm>
#include <limits>

#include "platform/host/terminal/key_translate.h"
#include "platform/machine/machine.h"

namespace pc::terminal {

// Buffers incoming bytes and decodes them one sequence at a time; keys become timed press and
// release events, replies go to their handler. An unfinished sequence stays in the buffer until
// push() completes it or expire() forces a decision. Both go through decode(), which hands each
// key to add().
InputFeed::InputFeed(InputCharset charset, bool terminal_releases)
    : charset_(charset), terminal_releases_(terminal_releases) {}

void InputFeed::push(const uint8_t* bytes, size_t size, uint64_t t_us) {
  if (buffer_.empty()) partial_since_us_ = t_us;
  buffer_.insert(buffer_.end(), bytes, bytes + size);
  decode(t_us, false);
}

void InputFeed::expire(uint64_t t_us) {
  if (!buffer_.empty() && t_us >= next_expiry_us()) decode(t_us, true);
}

uint64_t InputFeed::next_expiry_us() const {
  if (buffer_.empty()) return std::numeric_limits<uint64_t>::max();
  // A lone Esc that came at 1,000,000 us is due at 1,030,000.
  return partial_since_us_ + static_cast<uint64_t>(partial_timeout_ms(buffer_.size())) * 1000;
}

void InputFeed::decode(uint64_t t_us, bool flush) {
  size_t at = 0;
  while (at < buffer_.size()) {
    const Decoded d = pc::terminal::decode(std::span(buffer_).subspan(at), charset_, flush);
    if (d.status != DecodeStatus::Found) break;
    if (d.token.kind == TokenKind::Key)
      add(d.token.key, t_us);
    else if (d.token.kind == TokenKind::Reply && reply_handler_)
      reply_handler_(d.token.bytes);
    // At least one byte goes each time, or a zero length would loop forever.
    at += std::max<size_t>(d.length, 1);
    flush = false;  // only the sequence that timed out is cut short
  }
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<ptrdiff_t>(at));
  // The wait starts anew with each call that leaves something unfinished.
  if (!buffer_.empty()) partial_since_us_ = t_us;
}

void InputFeed::add(const TermKey& key, uint64_t t_us) {
  const bool stop_key = key.named == NamedKey::None && (key.ch == 'z' || key.ch == 'Z') &&
                        (key.mods & kModCtrl) != 0 && (key.mods & kModAlt) == 0;
  if (stop_key && stop_handler_) {
    // Repeats and releases of the stop key are swallowed as well.
    if (key.action == KeyAction::Press) stop_handler_();
    return;
  }
  const auto pc = pc_key_of(key);
  if (!pc) return;
  const bool modifier_only = pc->typed == Typed::Nothing;
  const auto same_key = [&](const PcKey& held) { return held.key == pc->key; };
  if (key.action == KeyAction::Release) {
    // The release was already queued together with the press.
    if (!terminal_releases_) return;
    events_.insert({t_us, *pc, true});
    std::erase_if(held_, same_key);
    return;
  }
  if (modifier_only && !terminal_releases_) return;
  events_.insert({t_us, *pc, false});
  // Either the release is queued now, or the key is held once, however often it repeats, until its
  // release or release_held().
  if (!terminal_releases_)
    events_.insert({t_us + kKeyHold_us, *pc, true});
  else if (std::none_of(held_.begin(), held_.end(), same_key))
    held_.push_back(*pc);
}

void InputFeed::release_held(uint64_t t_us) {
  for (const PcKey& key : held_) events_.insert({t_us, key, true});
  held_.clear();
}

}  // namespace pc::terminal
