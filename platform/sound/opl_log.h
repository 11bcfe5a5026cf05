// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/opl_log.h: every register write that reaches the FM chip, each at its sample: the
// music as chip-music players keep it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace pc {

// What the chip is told: each register write, and each reset (every register and envelope
// cleared at once, which no register write can do).
class OplWriteSink {
 public:
  virtual ~OplWriteSink() = default;
  virtual void opl_write(int reg, int value) = 0;
  virtual void opl_reset() = 0;
};

struct OplWrite {
  uint64_t sample = 0;  // since the log began, at the mixer's rate
  uint16_t reg = 0;     // 0x000-0x0FF: the first register bank; 0x100-0x1FF: an OPL3's second
  uint8_t value = 0;
  bool operator==(const OplWrite&) const = default;
};

struct OplLog {
  int rate_hz = 0;
  uint64_t length = 0;  // samples from the log's start to its end
  std::vector<OplWrite> writes;
};

// Stands between the player's chip and a log: it keeps what every register holds, so that a log
// begun in the middle of a tune starts with the chip's state, and times each write by the sample
// clock it is given.
class OplLogger final : public OplWriteSink {
 public:
  void opl_write(int reg, int value) override;
  void opl_reset() override;

  // The sample that the next write falls on.
  void set_now(uint64_t sample) { now_ = sample; }

  // Writes from now on go to log (its rate set by the caller), starting with the registers as
  // they stand. One log at a time; a new one ends the one before.
  void start(OplLog* log);
  // The log's length is set, and nothing more goes to it.
  void stop();
  bool logging() const { return log_ != nullptr; }

 private:
  void append(int reg, int value);

  std::array<uint8_t, 256> registers_{};
  OplLog* log_ = nullptr;
  uint64_t now_ = 0;
  uint64_t start_ = 0;
};

}  // namespace pc
