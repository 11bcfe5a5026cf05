// SPDX-License-Identifier: GPL-2.0-or-later
// headless_run_test.cpp: bbsintro through the headless-run tool: exit status, stdout, stderr,
// sound.
#include "tests/support/headless_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Hands the program's name to the shared fixture, whose run, path, read and trace_time_us the
// tests below use.
class HeadlessRunTest : public test_support::HeadlessRunFixture {
 protected:
  HeadlessRunTest() : HeadlessRunFixture("bbsintro") {}
};

struct Wav {
  int rate_hz = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // first channel
};

Wav read_wav(const std::string& bytes) {
  Wav wav;
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    return wav;
  }
  auto u16 = [&](size_t at) {
    return static_cast<uint16_t>(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
  };
  auto u32 = [&](size_t at) {
    return static_cast<uint32_t>(u16(at) | uint32_t(u16(at + 2)) << 16);
  };
  int bits = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    const std::string id = bytes.substr(at, 4);
    const uint32_t size = u32(at + 4);
    if (id == "fmt ") {
      wav.channels = u16(at + 10);
      wav.rate_hz = static_cast<int>(u32(at + 12));
      bits = u16(at + 22);
    } else if (id == "data" && bits == 16 && wav.channels > 0) {
      const size_t frame = static_cast<size_t>(wav.channels) * 2;
      for (size_t p = at + 8; p + frame <= at + 8 + size && p + frame <= bytes.size(); p += frame) {
        wav.samples.push_back(static_cast<int16_t>(u16(p)));
      }
    }
    at += 8 + size + (size & 1);
  }
  return wav;
}

// The range excludes to and is clipped to the samples; an empty one gives 0 instead of dividing by
// zero.
double rms(const std::vector<int16_t>& s, size_t from, size_t to) {
  double sum = 0;
  to = std::min(to, s.size());
  if (from >= to) return 0;
  for (size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / double(to - from));
}

int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
  int p = 0;
  for (size_t i = from; i < std::min(to, s.size()); ++i) p = std::max(p, std::abs(int(s[i])));
  return p;
}

TEST_F(HeadlessRunTest, EndsWithStatusZeroTheLinesInTheFileAndTheTuneCutOff) {
  const int status = run({"--keys", "@0x", "--stdout", path("credits.txt"), "--audio",
                          path("intro.wav"), "--trace", path("trace.jsonl")});
  ASSERT_EQ(status, 0) << read("err.txt");
  const std::string credits = read("credits.txt");
  EXPECT_EQ(credits.substr(0, 11), "Cobalt Den ");
  EXPECT_NE(credits.find("\r\nintr0 by: Lanternfox\r\nanSee by: O Orvisto\r\n"), std::string::npos)
      << credits;
  EXPECT_EQ(read("err.txt"), "");

  const uint64_t credits_us = trace_time_us("mode", "\"mode\":3}");
  ASSERT_NE(credits_us, UINT64_MAX);
  const Wav wav = read_wav(read("intro.wav"));
  ASSERT_GT(wav.rate_hz, 0);
  const auto at = [&](uint64_t t_us) {
    return static_cast<size_t>(t_us * uint64_t(wav.rate_hz) / 1'000'000);
  };
  ASSERT_GT(wav.samples.size(), at(credits_us + 1'000'000)) << "the capture runs to the end";
  // The tune plays through the loop...
  EXPECT_GT(rms(wav.samples, at(100'000), at(credits_us)), 100.0);
  EXPECT_GT(peak(wav.samples, at(100'000), at(credits_us)), 1000);
  // ...and is gone once the stop's ramp of 5 ms is over, when the credits begin.
  EXPECT_LT(peak(wav.samples, at(credits_us + 6'000), wav.samples.size()), 64);
}

int largest_step(const std::vector<int16_t>& s, size_t from, size_t to) {
  int step = 0;
  for (size_t i = std::max<size_t>(from, 1); i < std::min(to, s.size()); ++i)
    step = std::max(step, std::abs(s[i] - s[i - 1]));
  return step;
}

// The key ends the intro in the middle of the tune; its sound ends without a click: in the
// refresh after the stop no sample moves further from the one before than the music itself
// did in the refresh before it. The keys make the intro end while the pads play alone and while
// the bass walks, where a cut from the standing wave is many times the music's own steps.
TEST_F(HeadlessRunTest, AKeyEndsTheTuneWithoutAClick) {
  for (const char* keys : {"@0x", "@9000x"}) {
    ASSERT_EQ(run({"--keys", keys, "--stdout", path("credits.txt"), "--audio", path("intro.wav"),
                   "--trace", path("trace.jsonl")}),
              0)
        << read("err.txt");
    const uint64_t stop_us = trace_time_us("music", "\"call\":\"stop\"");
    ASSERT_NE(stop_us, UINT64_MAX) << keys;
    const Wav wav = read_wav(read("intro.wav"));
    ASSERT_GT(wav.rate_hz, 0);
    const auto at = [&](uint64_t t_us) {
      return static_cast<size_t>(t_us * uint64_t(wav.rate_hz) / 1'000'000);
    };
    constexpr uint64_t kRefresh80x60Us = 16'683;  // 59.94 Hz
    constexpr uint64_t kRefreshMode3Us = 14'268;  // 70.086 Hz, the credits' mode
    const int own = largest_step(wav.samples, at(stop_us - kRefresh80x60Us), at(stop_us));
    ASSERT_GT(own, 0) << keys << ": the tune plays up to the key";
    EXPECT_LE(largest_step(wav.samples, at(stop_us), at(stop_us + kRefreshMode3Us)), own) << keys;
    EXPECT_EQ(peak(wav.samples, at(stop_us + kRefreshMode3Us), wav.samples.size()), 0) << keys;
  }
}

TEST_F(HeadlessRunTest, UnwritableOutputEndsWithStatusOneAndOneMessage) {
  expect_one_failure_message(run({"--keys", "@0x", "--stdout", "/dev/full"}),
                             {"standard output", "No space left on device"});
}

}  // namespace
