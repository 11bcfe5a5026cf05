// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/opl_core_test.cpp: the lean FM core against the unchanged one, sample for
// sample: the whole tune, random register streams and every change of the chip's modes.
#include <adplug/hsc.h>
#include <adplug/opl.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "assets/bbsintro_assets.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mixer_hsc_module.h"
#include "third_party/nuked-opl3/nukedopl.h"
#include "third_party/nuked-opl3/reference/reference_core.h"

namespace {

constexpr uint32_t kRate = pc::Mixer::kRateHz;

// The two cores side by side, fed the same writes: the lean one in stereo and in mono, the
// unchanged one in stereo. Every rendered span is compared at once; the first difference stops
// the test with where it happened.
class TwinCores {
 public:
  TwinCores()
      : reference_(opl3_reference_new(kRate), opl3_reference_free),
        stereo_(std::make_unique<opl3_chip>()),
        mono_(std::make_unique<opl3_chip>()) {
    reset();
  }

  void reset() {
    opl3_reference_reset(reference_.get(), kRate);
    OPL3Lean_Reset(stereo_.get(), kRate);
    OPL3Lean_Reset(mono_.get(), kRate);
  }

  void write(int reg, int value) {
    opl3_reference_write(reference_.get(), static_cast<uint16_t>(reg), static_cast<uint8_t>(value));
    OPL3Lean_WriteRegBuffered(stereo_.get(), static_cast<Bit16u>(reg), static_cast<Bit8u>(value));
    OPL3Lean_WriteRegBuffered(mono_.get(), static_cast<Bit16u>(reg), static_cast<Bit8u>(value));
  }

  // Renders frames on all three; true while they agree.
  bool render(uint32_t frames) {
    want_.resize(2 * frames);
    got_.resize(2 * frames);
    got_mono_.resize(frames);
    opl3_reference_generate_stream(reference_.get(), want_.data(), frames);
    OPL3Lean_GenerateStream(stereo_.get(), got_.data(), frames);
    OPL3Lean_GenerateStreamMono(mono_.get(), got_mono_.data(), frames);
    for (uint32_t i = 0; i < frames; ++i) {
      const int mono = (want_[2 * i] + want_[2 * i + 1]) / 2;
      if (got_[2 * i] != want_[2 * i] || got_[2 * i + 1] != want_[2 * i + 1] ||
          got_mono_[i] != mono) {
        ADD_FAILURE() << "frame " << frames_ + i << ": reference " << want_[2 * i] << "/"
                      << want_[2 * i + 1] << ", lean " << got_[2 * i] << "/" << got_[2 * i + 1]
                      << ", lean mono " << got_mono_[i] << " (want " << mono << ")";
        return false;
      }
      heard_ = heard_ || want_[2 * i] != 0;
    }
    frames_ += frames;
    return true;
  }

  uint64_t frames() const { return frames_; }
  bool heard() const { return heard_; }  // the stream was not silence all along

 private:
  std::unique_ptr<opl3_reference_core, void (*)(opl3_reference_core*)> reference_;
  std::unique_ptr<opl3_chip> stereo_;
  std::unique_ptr<opl3_chip> mono_;
  std::vector<int16_t> want_, got_, got_mono_;
  uint64_t frames_ = 0;
  bool heard_ = false;
};

// The player's writes go to both cores, as the chip interface does today (one OPL2).
class TwinOpl final : public Copl {
 public:
  explicit TwinOpl(TwinCores& cores) : cores_(cores) { currType = TYPE_OPL2; }
  void write(int reg, int val) override { cores_.write(reg, val); }
  void init() override { cores_.reset(); }

 private:
  TwinCores& cores_;
};

TEST(LeanOplCore, PlaysTheWholeTuneAsTheUnchangedCore) {
  const std::string path = testing::TempDir() + "opl_core_test_intro_song.hsc";
  {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(intro_song),
               static_cast<std::streamsize>(pc::hsc::module_size(intro_song)));
  }
  TwinCores cores;
  TwinOpl opl(cores);
  ChscPlayer player(&opl);
  ASSERT_TRUE(player.load(path, CProvider_Filesystem()));
  std::remove(path.c_str());
  // Ticks at the PC timer's 18.2 Hz, counted in samples, until the tune has come round to its
  // start and played on for a few seconds.
  constexpr uint64_t kTimerHz = 1193182, kDivisor = 65536;
  uint64_t ticks = 0, ticks_after_end = 0;
  bool ended = false;
  while (ticks_after_end < 60) {
    ended = !player.update() || ended;
    if (ended) ++ticks_after_end;
    ++ticks;
    const uint64_t next = ticks * kRate * kDivisor / kTimerHz;
    ASSERT_TRUE(cores.render(static_cast<uint32_t>(next - cores.frames()))) << "tick " << ticks;
  }
  EXPECT_GT(cores.frames(), 20u * kRate) << "the tune is longer than that";
  EXPECT_TRUE(cores.heard());
}

// Writes of the kinds that change what the lean core may skip, at random times: notes keyed on
// and off (also during their release), frequencies down to nothing, envelopes, waveforms,
// feedback and connection, rhythm mode and its drums, the OPL3 mode, 4-op pairs and the second
// register bank.
class RandomStream {
 public:
  explicit RandomStream(uint32_t seed) : rng_(seed) {}

  void play(TwinCores& cores, int events) {
    for (int event = 0; event < events; ++event) {
      step(cores);
      ASSERT_TRUE(cores.render(span())) << "event " << event;
    }
  }

 private:
  int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  int byte() { return below(256); }
  int bank() { return below(4) == 0 ? 0x100 : 0; }  // the second bank now and then
  int slot_offset() {
    const int slot = below(18);
    return slot / 6 * 8 + slot % 6;
  }

  void write(TwinCores& cores, int reg, int value) {
    shadow_[reg] = static_cast<uint8_t>(value);
    cores.write(reg, value);
  }

  void step(TwinCores& cores) {
    const int channel = below(9);
    const int high = bank();
    switch (below(14)) {
      case 0:  // a note on, at a random pitch
        write(cores, high | (0xA0 + channel), byte());
        write(cores, high | (0xB0 + channel), 0x20 | below(32));
        break;
      case 1:
      case 2: {  // the key flipped, pitch kept
        const int reg = high | (0xB0 + channel);
        write(cores, reg, shadow_[reg] ^ 0x20);
        break;
      }
      case 3:  // no pitch at all: the phase stands
        write(cores, high | (0xA0 + channel), below(2));
        write(cores, high | (0xB0 + channel), below(2) * 0x20);
        break;
      case 4: {  // envelope: fast or slow attack, decay and release, sustained or not
        const int op = high | slot_offset();
        write(cores, 0x60 + op, below(2) ? 0xFF : byte());
        write(cores, 0x80 + op, below(2) ? (byte() | 0x0F) : byte());
        write(cores, 0x20 + op, byte());
        break;
      }
      case 5:  // level and key scaling
        write(cores, high | (0x40 + slot_offset()), below(3) == 0 ? 0x3F : byte());
        break;
      case 6:  // waveform
        write(cores, high | (0xE0 + slot_offset()), below(8));
        break;
      case 7:  // feedback and connection, with the OPL3's output bits
        write(cores, high | (0xC0 + channel), byte());
        break;
      case 8:  // rhythm mode, its drums, vibrato and tremolo depth
        write(cores, 0xBD, byte());
        break;
      case 9:  // the OPL3 mode, now and then
        if (below(3) == 0) write(cores, 0x105, below(2));
        break;
      case 10: write(cores, 0x104, below(64)); break;
      case 11: write(cores, 0x08, below(2) * 0x40); break;
      case 12:  // a voice put to rest: released at once, then nothing to play
        write(cores, high | (0x80 + slot_offset()), 0x0F);
        write(cores, high | (0xB0 + channel), 0);
        break;
      default:  // a burst of writes at one time
        for (int i = 0; i < 4; ++i) write(cores, high | (0xA0 + below(9)), byte());
        break;
    }
  }

  uint32_t span() {
    switch (below(4)) {
      case 0: return static_cast<uint32_t>(below(4));  // within the write buffer's delay
      case 1: return static_cast<uint32_t>(below(100));
      default: return static_cast<uint32_t>(below(3000));
    }
  }

  std::mt19937 rng_;
  std::array<uint8_t, 0x200> shadow_{};
};

class LeanOplCoreRandom : public testing::TestWithParam<uint32_t> {};

TEST_P(LeanOplCoreRandom, AgreesWithTheUnchangedCore) {
  TwinCores cores;
  RandomStream(GetParam()).play(cores, 600);
  EXPECT_TRUE(cores.heard());
}

INSTANTIATE_TEST_SUITE_P(Seeds, LeanOplCoreRandom, testing::Range(1u, 9u));

// An operator that never sounds still turns its phase, here by a quarter or half of the wave a
// sample; its pitch is taken away after 1-24 samples, so that the phase stands at each point of
// the wave's sign with the feedback in each of its states. A feedback operator may then keep
// flipping between 0 and -1 with nothing moving, hold -1 where its phase alone gives 0, or sit at
// 0 with -1 still in its feedback: none of them is at rest, as a key-on afterwards shows. A half
// sine is never below 0, so there the operator rests, until a full sine takes its place.
TEST(LeanOplCore, AgreesWhereAStandingPhaseSitsOnTheSignsEdge) {
  for (int waveform : {0, 1}) {
    for (int block_and_high_bits : {0x1D, 0x1E}) {  // block 7, f-number 256 or 512
      for (uint32_t frames = 1; frames <= 24; ++frames) {
        SCOPED_TRACE(testing::Message() << "waveform " << waveform << ", " << block_and_high_bits
                                        << " stopped after " << frames);
        TwinCores cores;
        cores.write(0x20, 0x08);  // modulator: frequency x 8
        cores.write(0xE0, waveform);
        cores.write(0xE3, 0x01);  // the other operator: a half sine
        cores.write(0xC0, 0x0F);  // full feedback, both operators heard
        cores.write(0xA0, 0x00);
        cores.write(0xB0, block_and_high_bits);  // no key
        ASSERT_TRUE(cores.render(frames));
        cores.write(0xB0, 0x00);
        ASSERT_TRUE(cores.render(200));
        for (int poke = 0; poke < 6; ++poke) {  // any write: the channel is looked at again
          cores.write(0x43, 0x3F);
          ASSERT_TRUE(cores.render(1));
        }
        cores.write(0xE0, 0);
        ASSERT_TRUE(cores.render(200));
        cores.write(0x60, 0xF0);  // at full level at once
        cores.write(0xB0, 0x21);
        ASSERT_TRUE(cores.render(200));
        EXPECT_TRUE(cores.heard());
      }
    }
  }
}

// Each mode change with voices in every state around it: attacking, sustained, releasing, off,
// and a voice with no pitch; on both banks, then back.
struct ModeChange {
  const char* name;
  std::vector<std::pair<int, int>> on, off;
};

const ModeChange kModeChanges[] = {
    {"OPL3 mode", {{0x105, 1}}, {{0x105, 0}}},
    {"4-op pairs in OPL3 mode", {{0x105, 1}, {0x104, 0x3F}}, {{0x104, 0}, {0x105, 0}}},
    {"4-op pairs left set in OPL2 mode", {{0x105, 1}, {0x104, 0x3F}, {0x105, 0}}, {{0x104, 0}}},
    {"rhythm mode", {{0xBD, 0x20}}, {{0xBD, 0}}},
    {"rhythm mode with every drum", {{0xBD, 0x3F}}, {{0xBD, 0x00}}},
    {"drums keyed in turn",
     {{0xBD, 0x30}, {0xBD, 0x28}, {0xBD, 0x24}, {0xBD, 0x22}, {0xBD, 0x21}},
     {{0xBD, 0x20}, {0xBD, 0}}},
    {"deep vibrato and tremolo", {{0xBD, 0xC0}}, {{0xBD, 0}}},
    {"note select", {{0x08, 0x40}}, {{0x08, 0}}},
    {"waveform select", {{0x01, 0x20}}, {{0x01, 0}}},
    {"a reset of the chip", {}, {}},
};

// Voices on channels 0-8 of a bank, each in another state when the change comes.
void set_voices(TwinCores& cores, int high) {
  for (int channel = 0; channel < 9; ++channel) {
    const int mod = high | (channel / 3 * 8 + channel % 3), car = mod + 3;
    for (int op : {mod, car}) {
      cores.write(0x20 + op, 0x21 | (channel % 2) << 5 | (channel % 3) << 6);  // vib, sustain
      cores.write(0x40 + op, op == car ? 0x08 : 0x1C);
      cores.write(0x60 + op, channel < 6 ? 0xF2 : 0x3A);
      cores.write(0x80 + op, 0x24 + channel);
      cores.write(0xE0 + op, channel % 8);
    }
    cores.write(high | (0xC0 + channel), 0x30 | (channel % 8) << 1 | (channel % 2));
    cores.write(high | (0xA0 + channel), channel == 8 ? 0 : 0x40 + 17 * channel);
    cores.write(high | (0xB0 + channel), 0x20 | (channel % 8) << 2 | 1);
  }
}

void key_off_some(TwinCores& cores, int high) {
  for (int channel : {1, 4, 7}) cores.write(high | (0xB0 + channel), 0x05);
}

TEST(LeanOplCore, AgreesAcrossEveryModeChange) {
  for (const ModeChange& change : kModeChanges) {
    SCOPED_TRACE(change.name);
    TwinCores cores;
    for (int high : {0, 0x100}) set_voices(cores, high);
    ASSERT_TRUE(cores.render(3000));
    key_off_some(cores, 0);
    key_off_some(cores, 0x100);
    ASSERT_TRUE(cores.render(500));
    for (auto [reg, value] : change.on) {
      cores.write(reg, value);
      ASSERT_TRUE(cores.render(700));
    }
    if (change.on.empty()) cores.reset();
    for (int high : {0, 0x100}) set_voices(cores, high);  // keys on again, in the new mode
    ASSERT_TRUE(cores.render(4000));
    for (auto [reg, value] : change.off) {
      cores.write(reg, value);
      ASSERT_TRUE(cores.render(700));
    }
    key_off_some(cores, 0);
    ASSERT_TRUE(cores.render(20000));  // on until the released voices are at rest
    EXPECT_TRUE(cores.heard());
  }
}

}  // namespace
