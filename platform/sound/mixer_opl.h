// SPDX-License-Identifier: GPL-2.0-or-later
// platform/sound/mixer_opl.h: the AdLib chip as the player sees it, with a fade laid over its
// voices.
#pragma once

#include <adplug/opl.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

typedef struct _opl3_chip opl3_chip;  // third_party/nuked-opl3

#include "platform/sound/opl_log.h"

namespace pc {

// The Nuked OPL3 core in OPL2 mode behind AdPlug's chip interface (our copy of the core, which
// skips what cannot be heard and gives the same samples). It keeps what the player last
// wrote to every register, so that a fade can raise each audible operator's attenuation on top of
// the player's own levels, as the fade of a DOS player did on the real chip.
class FadingOpl final : public Copl {
 public:
  static constexpr int kMaxAttenuation = 63;

  explicit FadingOpl(int rate_hz);
  ~FadingOpl() override;
  FadingOpl(const FadingOpl&) = delete;
  FadingOpl& operator=(const FadingOpl&) = delete;

  void write(int reg, int val) override;
  void init() override;

  // Extra attenuation in total-level steps (0.75 dB each) on every audible operator.
  void set_fade(int steps);
  int fade() const { return fade_; }

  // Clears every operator and channel register and keys every voice off, at once: the chip's
  // envelopes are reset as well, so nothing rings on in a release phase.
  void silence();

  // Appends frames of mono sound: the two outputs of the core, averaged.
  void render(int16_t* mono, size_t frames);

  // Told of every write and reset that reaches the chip (nullptr: nobody).
  void set_sink(OplWriteSink* sink) { sink_ = sink; }

 private:
  void write_chip(int reg, int val);
  void write_level(int op_offset);
  bool audible(int op_offset) const;

  int rate_hz_ = 0;
  std::unique_ptr<opl3_chip> chip_;
  std::array<uint8_t, 256> shadow_{};
  int fade_ = 0;
  OplWriteSink* sink_ = nullptr;
};

}  // namespace pc
