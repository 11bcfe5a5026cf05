// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/opl_log.cpp: the register mirror, the state a log starts with, and a reset told
// as register writes.
#include "platform/sound/opl_log.h"

namespace pc {
namespace {

constexpr int kKeyOn = 0x20;

bool is_operator_register(int reg, int base) {
  const int offset = reg - base;
  return offset >= 0 && offset < 0x16 && offset % 8 < 6;
}

}  // namespace

void OplLogger::append(int reg, int value) {
  log_->writes.push_back({now_ - start_, static_cast<uint16_t>(reg), static_cast<uint8_t>(value)});
}

void OplLogger::opl_write(int reg, int value) {
  if (reg < 0 || reg > 0xFF) return;
  registers_[reg] = static_cast<uint8_t>(value);
  if (log_ != nullptr) append(reg, value);
}

void OplLogger::opl_reset() {
  // A player of the log starts from a reset chip; a reset later in it is told as what makes
  // the chip fall silent at once: every voice keyed off, every operator at full attenuation and
  // its fastest release.
  if (log_ != nullptr) {
    // Writes of this very sample wait in the chip's write buffer and die with the reset: a
    // player of the log must not hear them either.
    while (!log_->writes.empty() && log_->writes.back().sample == now_ - start_)
      log_->writes.pop_back();
    bool sounding = false;
    for (const uint8_t v : registers_) sounding = sounding || v != 0;
    if (sounding) {
      for (int channel = 0; channel < 9; ++channel)
        append(0xB0 + channel, registers_[0xB0 + channel] & ~kKeyOn);
      append(0xBD, 0);
      for (int reg = 0x40; reg < 0x56; ++reg) {
        if (is_operator_register(reg, 0x40)) append(reg, 0x3F);
      }
      for (int reg = 0x80; reg < 0x96; ++reg) {
        if (is_operator_register(reg, 0x80)) append(reg, (registers_[reg] & 0xF0) | 0x0F);
      }
    }
  }
  registers_.fill(0);
}

void OplLogger::start(OplLog* log) {
  stop();
  log_ = log;
  start_ = now_;
  log_->writes.clear();
  log_->length = 0;
  // The registers as they stand, the keys (0xB0-0xB8, 0xBD) last so that no voice sounds before
  // its instrument is set.
  for (int reg = 0; reg < 0x100; ++reg) {
    const bool key = (reg >= 0xB0 && reg <= 0xB8) || reg == 0xBD;
    if (!key && registers_[reg] != 0) append(reg, registers_[reg]);
  }
  for (int reg = 0xB0; reg <= 0xBD; ++reg) {
    if ((reg <= 0xB8 || reg == 0xBD) && registers_[reg] != 0) append(reg, registers_[reg]);
  }
}

void OplLogger::stop() {
  if (log_ == nullptr) return;
  log_->length = now_ - start_;
  log_ = nullptr;
}

}  // namespace pc
