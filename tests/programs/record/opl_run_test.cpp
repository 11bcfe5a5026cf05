// SPDX-License-Identifier: GPL-2.0-or-later
// tests/programs/record/opl_run_test.cpp: headless-run --opl on bbsintro's tune, played back by
// outside readers: Debian's adplay, and AdPlug's own VGM player on the same FM core as ours.
#include <adplug/dro2.h>
#include <adplug/fprovide.h>
#include <adplug/nemuopl.h>
#include <adplug/vgm.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/headless_run.h"

namespace {

using ::testing::HasSubstr;

constexpr int kRate = 44100;
constexpr int kSpanMs = 12000;

// The samples of a 16-bit PCM WAV file, the channels averaged as the mixer averages the chip's.
std::vector<int16_t> wav_mono(const std::string& bytes) {
  std::vector<int16_t> out;
  size_t at = 12;
  int channels = 1;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (bytes.compare(at, 4, "fmt ") == 0) channels = static_cast<uint8_t>(bytes[at + 10]);
    if (bytes.compare(at, 4, "data") == 0) {
      const size_t frames = std::min<size_t>(size, bytes.size() - at - 8) / (2 * channels);
      out.resize(frames);
      for (size_t i = 0; i < frames; ++i) {
        int sum = 0;
        for (int c = 0; c < channels; ++c) {
          int16_t s = 0;
          std::memcpy(&s, &bytes[at + 8 + (i * channels + c) * 2], 2);
          sum += s;
        }
        out[i] = static_cast<int16_t>(sum / channels);
      }
      break;
    }
    at += 8 + size;
  }
  return out;
}

// The samples at which a VGM log writes to the chip (its player's ticks), in order.
std::vector<uint64_t> vgm_write_times(const std::string& vgm) {
  std::vector<uint64_t> times;
  uint64_t t = 0;
  uint32_t data = 0;
  std::memcpy(&data, &vgm[0x34], 4);
  for (size_t at = 0x34 + data; at < vgm.size();) {
    const auto command = static_cast<uint8_t>(vgm[at]);
    if (command == 0x5A || command == 0x5E || command == 0x5F) {
      if (times.empty() || times.back() != t) times.push_back(t);
      at += 3;
    } else if (command == 0x61) {
      t += static_cast<uint8_t>(vgm[at + 1]) | (static_cast<uint8_t>(vgm[at + 2]) << 8);
      at += 3;
    } else if (command == 0x62 || command == 0x63) {
      t += command == 0x62 ? 735 : 882;
      ++at;
    } else if (command >= 0x70 && command <= 0x7F) {
      t += command - 0x6F;
      ++at;
    } else {
      break;  // 0x66, the end
    }
  }
  return times;
}

// The log with one channel's voice alone: every other channel's key-on bit cleared wherever it
// is written (the tune plays no rhythm section). Works on both formats' bytes.
std::string solo(std::string log, int channel) {
  const auto keep_key = [channel](int reg, uint8_t value) {
    return reg >= 0xB0 && reg <= 0xB8 && reg != 0xB0 + channel ? value & ~0x20 : value;
  };
  if (log.compare(0, 4, "Vgm ") == 0) {
    uint32_t data = 0;
    std::memcpy(&data, &log[0x34], 4);
    for (size_t at = 0x34 + data; at + 2 < log.size();) {
      const auto command = static_cast<uint8_t>(log[at]);
      if (command == 0x5A) {
        log[at + 2] = static_cast<char>(
            keep_key(static_cast<uint8_t>(log[at + 1]), static_cast<uint8_t>(log[at + 2])));
        at += 3;
      } else {
        at += command == 0x61 ? 3 : 1;
      }
    }
    return log;
  }
  const auto short_delay = static_cast<uint8_t>(log[0x17]);
  const auto long_delay = static_cast<uint8_t>(log[0x18]);
  const size_t codes = static_cast<uint8_t>(log[0x19]);
  for (size_t at = 0x1A + codes; at + 1 < log.size(); at += 2) {
    const auto code = static_cast<uint8_t>(log[at]);
    if (code == short_delay || code == long_delay || (code & 0x7F) >= codes) continue;
    const auto reg = static_cast<uint8_t>(log[0x1A + (code & 0x7F)]);
    log[at + 1] = static_cast<char>(keep_key(reg, static_cast<uint8_t>(log[at + 1])));
  }
  return log;
}

// Whether the log keys channel's voice on anywhere.
bool keys_on(const std::string& vgm, int channel) {
  uint32_t data = 0;
  std::memcpy(&data, &vgm[0x34], 4);
  for (size_t at = 0x34 + data; at + 2 < vgm.size();) {
    const auto command = static_cast<uint8_t>(vgm[at]);
    if (command == 0x5A) {
      if (static_cast<uint8_t>(vgm[at + 1]) == 0xB0 + channel && (vgm[at + 2] & 0x20) != 0)
        return true;
      at += 3;
    } else {
      at += command == 0x61 ? 3 : 1;
    }
  }
  return false;
}

double rms(const std::vector<int16_t>& sound, size_t from, size_t count) {
  double energy = 0;
  for (size_t i = from; i < from + count && i < sound.size(); ++i)
    energy += static_cast<double>(sound[i]) * sound[i];
  return std::sqrt(energy / static_cast<double>(count));
}

// A chip that only notes what it is told, and when: AdPlug's reader of a format drives it.
class RecordingOpl final : public Copl {
 public:
  struct Write {
    uint64_t t = 0;
    int reg = 0;
    int value = 0;
    bool operator==(const Write&) const = default;
  };
  void write(int reg, int value) override { writes.push_back({now, reg, value}); }
  void init() override {}
  uint64_t now = 0;
  std::vector<Write> writes;
};

// Every write of a log as AdPlug's player for its format reads it, timed in unit_hz units.
std::vector<RecordingOpl::Write> read_back(const std::string& log_path, double unit_hz) {
  RecordingOpl chip;
  std::unique_ptr<CPlayer> player;
  if (log_path.ends_with(".vgm")) {
    player = std::make_unique<CvgmPlayer>(&chip);
  } else {
    player = std::make_unique<Cdro2Player>(&chip);
  }
  EXPECT_TRUE(player->load(log_path, CProvider_Filesystem()));
  player->rewind(0);
  double t = 0;
  while (player->update()) {
    t += unit_hz / player->getrefresh();
    chip.now = static_cast<uint64_t>(std::llround(t));
  }
  return chip.writes;
}

class OplRunTest : public test_support::HeadlessRunFixture {
 protected:
  OplRunTest() : HeadlessRunFixture("bbsintro") {}
  int record(const std::vector<std::string>& more) {
    std::vector<std::string> args = {"--keys",    "@60000 ",       "--stdout",
                                     "/dev/null", "--max-ms",      std::to_string(kSpanMs),
                                     "--audio",   path("ours.wav")};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }
};

constexpr int kTimeLimit = 124;

// A log played by AdPlug's own player for its format on AdPlug's Nuked core, each of the player's
// waits rendered as its exact length (a VGM wait in samples; a raw log's in milliseconds, each
// update's time rounded to the nearest sample), then the mixer's own steps after the chip (the
// card's high-pass, the music's gain): what our run sounds like, as the log tells it.
std::vector<int16_t> adplug_render(const std::string& log_path, size_t samples) {
  CNemuopl chip(kRate);
  const bool vgm = log_path.ends_with(".vgm");
  std::unique_ptr<CPlayer> player;
  if (vgm) {
    player = std::make_unique<CvgmPlayer>(&chip);
  } else {
    player = std::make_unique<Cdro2Player>(&chip);
  }
  EXPECT_TRUE(player->load(log_path, CProvider_Filesystem()));
  player->rewind(0);
  std::vector<int16_t> out;
  std::vector<short> stereo;
  double dc_in = 0, dc_out = 0;
  double elapsed_ms = 0;
  while (out.size() < samples) {
    const bool more = player->update();
    const double wait_ms = 1000.0 / player->getrefresh();
    elapsed_ms += wait_ms;
    const size_t until =
        vgm ? out.size() + static_cast<size_t>(std::lround(kRate / player->getrefresh()))
            : static_cast<size_t>(std::lround(elapsed_ms * kRate / 1000));
    const size_t n = std::min(until, samples) - std::min(out.size(), std::min(until, samples));
    stereo.assign(2 * n, 0);
    chip.update(stereo.data(), static_cast<int>(n));
    for (size_t i = 0; i < n; ++i) {
      const double x = (stereo[2 * i] + stereo[2 * i + 1]) / 2;
      dc_out = x - dc_in + 0.99886 * dc_out;
      dc_in = x;
      const int music = static_cast<int16_t>(std::clamp(dc_out, -32768.0, 32767.0));
      out.push_back(static_cast<int16_t>(std::clamp(music * 6 / 5, -32768, 32767)));
    }
    if (!more) break;
  }
  return out;
}

TEST_F(OplRunTest, TheVgmLogPlaysBackSampleForSampleOnTheSameCore) {
  ASSERT_EQ(record({"--opl", path("log.vgm")}), kTimeLimit) << read("err.txt");
  const std::vector<int16_t> ours = wav_mono(read("ours.wav"));
  ASSERT_EQ(ours.size(), static_cast<size_t>(kSpanMs) * kRate / 1000);
  const std::string vgm = read("log.vgm");
  EXPECT_EQ(vgm.compare(0, 4, "Vgm "), 0);
  uint32_t clock = 0, total = 0;
  std::memcpy(&clock, &vgm[0x50], 4);
  std::memcpy(&total, &vgm[0x18], 4);
  EXPECT_EQ(clock, 3579545u);  // a YM3812: the tune needs no OPL3
  EXPECT_EQ(total, ours.size());
  const std::vector<int16_t> theirs = adplug_render(path("log.vgm"), ours.size());
  ASSERT_EQ(theirs.size(), ours.size());
  size_t first_difference = ours.size();
  for (size_t i = 0; i < ours.size() && first_difference == ours.size(); ++i)
    if (ours[i] != theirs[i]) first_difference = i;
  EXPECT_EQ(first_difference, ours.size()) << "first differing sample";
}

TEST_F(OplRunTest, TheRawLogHoldsTheSameWritesEachAtTheNearestMillisecond) {
  ASSERT_EQ(record({"--opl", path("log.vgm")}), kTimeLimit) << read("err.txt");
  ASSERT_EQ(record({"--opl", path("log.dro")}), kTimeLimit) << read("err.txt");
  const std::string dro = read("log.dro");
  EXPECT_EQ(dro.compare(0, 8, "DBRAWOPL"), 0);
  EXPECT_EQ(dro[8], 2);     // version 2.0
  EXPECT_EQ(dro[0x14], 0);  // an OPL2
  const auto samples = read_back(path("log.vgm"), kRate);
  const auto ms = read_back(path("log.dro"), 1000);
  ASSERT_GT(samples.size(), 500u);
  ASSERT_EQ(ms.size(), samples.size());
  for (size_t i = 0; i < ms.size(); ++i) {
    SCOPED_TRACE("write " + std::to_string(i));
    EXPECT_EQ(ms[i].reg, samples[i].reg);
    EXPECT_EQ(ms[i].value, samples[i].value);
    EXPECT_EQ(ms[i].t, (samples[i].t * 1000 + kRate / 2) / kRate);
  }
}

// Channel by channel (one voice alone, so that another's timing does not get in the way), both
// logs through adplay sound in the stretches where our run's voice sounds and are quiet where it
// is: the notes start on the same ticks. adplay's own loop renders each wait in steps of 4
// samples from a rounded rate, so its time wanders from the file's by some milliseconds; the
// stretches keep 13 ms from every write, and a tick of the player is 55 ms.
TEST_F(OplRunTest, AdplayPlaysBothLogsWithEachVoiceOnTheSameTicks) {
  ASSERT_EQ(record({"--opl", path("log.vgm")}), kTimeLimit) << read("err.txt");
  ASSERT_EQ(record({"--opl", path("log.dro")}), kTimeLimit) << read("err.txt");
  const std::string vgm = read("log.vgm");
  const std::string dro = read("log.dro");
  const size_t length = static_cast<size_t>(kSpanMs) * kRate / 1000;
  const std::vector<uint64_t> writes = vgm_write_times(vgm);
  int voices = 0;
  for (int channel = 0; channel < 9; ++channel) {
    if (!keys_on(vgm, channel)) continue;
    ++voices;
    SCOPED_TRACE("channel " + std::to_string(channel));
    test_support::write_file(path("solo.vgm"), solo(vgm, channel));
    test_support::write_file(path("solo.dro"), solo(dro, channel));
    const std::vector<int16_t> ours = adplug_render(path("solo.vgm"), length);
    for (const char* log : {"solo.vgm", "solo.dro"}) {
      SCOPED_TRACE(log);
      ASSERT_EQ(
          test_support::run_program("/usr/bin/adplay",
                                    {"-O", "disk", "-d", path("theirs.wav"), "-e", "nuked", "-f",
                                     "44100", "--16bit", "--stereo", "-o", "-q", path(log)},
                                    {}),
          0);
      const std::vector<int16_t> theirs = wav_mono(read("theirs.wav"));
      EXPECT_NEAR(static_cast<double>(theirs.size()), static_cast<double>(length), length * 0.02);
      int stretches = 0;
      for (size_t k = 0; k + 1 < writes.size(); ++k) {
        const size_t from = writes[k] + 600;
        if (writes[k + 1] < from + 1800 || writes[k + 1] > theirs.size()) continue;
        const size_t count = writes[k + 1] - 600 - from;
        const double a = rms(ours, from, count);
        const double b = rms(theirs, from, count);
        ++stretches;
        if (a > 200) {
          EXPECT_GT(b, a / 2) << "from sample " << from;
        } else if (a < 20) {
          EXPECT_LT(b, 100) << "from sample " << from;
        }
      }
      EXPECT_GT(stretches, 30);
    }
  }
  EXPECT_GE(voices, 4);
}

TEST_F(OplRunTest, TheSameRunGivesTheSameBytes) {
  for (const char* name : {"a.vgm", "a.dro"}) {
    SCOPED_TRACE(name);
    const std::string again = std::string("again") + name;
    ASSERT_EQ(record({"--opl", path(name)}), kTimeLimit) << read("err.txt");
    ASSERT_EQ(record({"--opl", path(again)}), kTimeLimit) << read("err.txt");
    EXPECT_GT(read(name).size(), 100u);
    EXPECT_TRUE(read(name) == read(again));
  }
}

TEST_F(OplRunTest, BadLogNamesAreRefusedAndAFailedWriteIsReported) {
  EXPECT_EQ(run({"--opl", path("x.raw")}), 2);
  EXPECT_THAT(read("err.txt"), HasSubstr("must end in .dro or .vgm"));
  // A folder that is not there is refused before the run.
  EXPECT_EQ(record({"--opl", path("missing/x.vgm")}), 2);
  EXPECT_THAT(read("err.txt"), HasSubstr("--opl " + path("missing/x.vgm") + ": the folder"));
}

}  // namespace
