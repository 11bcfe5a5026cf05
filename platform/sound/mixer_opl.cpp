// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_opl.cpp: register shadow, fade and silencing over the Nuked OPL3 core.
#include "platform/sound/mixer_opl.h"

#include <algorithm>

#include "third_party/nuked-opl3/nukedopl.h"

namespace pc {
namespace {

constexpr int kLevelBase = 0x40;  // KSL and total level, 0x40-0x55
constexpr int kConnectionBase = 0xC0;
constexpr int kRhythm = 0xBD;
constexpr int kRhythmOn = 0x20;

bool is_operator_offset(int offset) { return offset >= 0 && offset < 0x16 && offset % 8 < 6; }
int channel_of(int offset) { return offset / 8 * 3 + offset % 8 % 3; }
bool is_carrier(int offset) { return offset % 8 >= 3; }
int modulator_of(int channel) { return channel / 3 * 8 + channel % 3; }

}  // namespace

FadingOpl::FadingOpl(int rate_hz) : rate_hz_(rate_hz), chip_(std::make_unique<opl3_chip>()) {
  currType = TYPE_OPL2;
  init();
}

FadingOpl::~FadingOpl() = default;

void FadingOpl::init() {
  OPL3Lean_Reset(chip_.get(), static_cast<Bit32u>(rate_hz_));
  if (sink_ != nullptr) sink_->opl_reset();
  shadow_.fill(0);
  fade_ = 0;
}

bool FadingOpl::audible(int offset) const {
  if (is_carrier(offset)) return true;
  const int channel = channel_of(offset);
  // In rhythm mode the hi-hat and tom-tom sound straight from the modulators of channels 7, 8.
  if ((shadow_[kRhythm] & kRhythmOn) != 0 && channel >= 7) return true;
  return (shadow_[kConnectionBase + channel] & 1) != 0;  // additive: both operators are heard
}

void FadingOpl::write_level(int offset) {
  const int reg = kLevelBase + offset;
  const int value = shadow_[reg];
  if (fade_ == 0 || !audible(offset)) {
    write_chip(reg, value);
    return;
  }
  const int level = std::min(kMaxAttenuation, (value & 0x3F) + fade_);
  write_chip(reg, (value & 0xC0) | level);
}

void FadingOpl::write(int reg, int val) {
  if (currChip != 0 || reg < 0 || reg > 0xFF) return;  // a single OPL2
  const int old_rhythm = shadow_[kRhythm];
  shadow_[reg] = static_cast<uint8_t>(val);
  const int offset = reg - kLevelBase;
  if (is_operator_offset(offset)) {
    write_level(offset);
    return;
  }
  write_chip(reg, val);
  if (fade_ == 0) return;
  // A change of connection or of rhythm mode changes which operators are heard.
  if (reg >= kConnectionBase && reg < kConnectionBase + 9) {
    write_level(modulator_of(reg - kConnectionBase));
  } else if (reg == kRhythm && ((old_rhythm ^ val) & kRhythmOn) != 0) {
    for (int channel = 6; channel < 9; ++channel) write_level(modulator_of(channel));
  }
}

void FadingOpl::set_fade(int steps) {
  fade_ = std::clamp(steps, 0, kMaxAttenuation);
  for (int offset = 0; offset < 0x16; ++offset)
    if (is_operator_offset(offset)) write_level(offset);
}

void FadingOpl::silence() {
  for (int channel = 0; channel < 9; ++channel) write_chip(0xB0 + channel, 0);  // key off
  write_chip(kRhythm, 0);
  init();  // every register cleared, envelopes at rest: no voice rings on
}

void FadingOpl::write_chip(int reg, int val) {
  OPL3Lean_WriteRegBuffered(chip_.get(), static_cast<Bit16u>(reg), static_cast<Bit8u>(val));
  if (sink_ != nullptr) sink_->opl_write(reg, val);
}

void FadingOpl::render(int16_t* mono, size_t frames) {
  OPL3Lean_GenerateStreamMono(chip_.get(), mono, static_cast<Bit32u>(frames));
}

}  // namespace pc
