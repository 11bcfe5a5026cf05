// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/mixer_test.cpp: the speaker's wave, stop and fade, clocked and live rendering.
#include "platform/sound/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "assets/bbsintro_assets.h"
#include "platform/sound/mixer_hsc_module.h"
#include "platform/sound/mixer_music.h"
#include "tests/unit/sound/signal.h"

namespace {

using namespace sound_test;

constexpr double kTickS = 65536.0 / 1193182.0;

uint64_t us(double seconds) { return static_cast<uint64_t>(seconds * 1e6 + 0.5); }

// Runs script on a clocked mixer with a capture and renders up to until_s.
std::vector<int16_t> render(const std::function<void(pc::Mixer&)>& script, double until_s) {
  pc::Mixer mixer;
  std::vector<int16_t> out;
  mixer.set_capture(&out);
  script(mixer);
  mixer.render_until(us(until_s));
  return out;
}

void start_song(pc::Mixer& m, double at_s) {
  m.music_start(intro_song, pc::hsc::module_size(intro_song), us(at_s));
}

TEST(Speaker, SquareWaveAtItsFrequencyAndAModerateLevel) {
  for (unsigned hz : {100u, 440u, 800u, 899u, 2000u, 5000u}) {
    const auto s = render([&](pc::Mixer& m) { m.set_speaker(hz, 0); }, 1.0);
    ASSERT_EQ(s.size(), 44100u);
    EXPECT_NEAR(static_cast<double>(falling_crossings(s).size()), hz, 1.0) << hz;
    EXPECT_GT(tone_power(s, hz), 0.5 * rms(s) * rms(s) / (32768.0 * 32768.0))
        << hz;  // the fundamental
    EXPECT_GT(rms(s), 3000) << hz;
    EXPECT_LT(peak(s), 8000) << hz;
  }
}

TEST(Speaker, ChangesKeepThePhase) {
  // A new frequency goes on from where the wave is; started afresh, the first falling edge
  // after the change would come half a period of the new tone after it.
  const struct {
    unsigned from_hz;
    double change_ms;
    unsigned to_hz;
    double edge_ms;
  } cases[] = {
      {1000, 0.25, 500, 0.75},    // high half: 0.25 of a cycle left to the edge, at 500 Hz
      {1000, 0.75, 2000, 1.125},  // low half: up at 0.875 ms, down a quarter millisecond later
      {1000, 0.25, 1000, 0.5},    // the same tone again changes nothing
  };
  for (const auto& c : cases) {
    const auto s = render(
        [&](pc::Mixer& m) {
          m.set_speaker(c.from_hz, 0);
          m.set_speaker(c.to_hz, us(c.change_ms / 1000.0));
        },
        0.01);
    const size_t change = static_cast<size_t>(c.change_ms * 44.1);
    size_t edge = 0;
    for (size_t at : falling_crossings(s))
      if (at > change) {
        edge = at;
        break;
      }
    EXPECT_NEAR(static_cast<double>(edge), c.edge_ms * 44.1, 1.5) << c.from_hz << " -> " << c.to_hz;
  }
}

TEST(Speaker, OffIsSilenceFromItsTime) {
  const auto s = render(
      [](pc::Mixer& m) {
        m.set_speaker(800, 0);
        m.set_speaker(0, us(0.5));
      },
      1.0);
  EXPECT_GT(rms(slice(s, 0.0, 0.5)), 3000);
  EXPECT_EQ(peak(slice(s, 0.5, 0.5)), 0);
}

TEST(Music, StopRampsTheSoundDownInFiveMillisecondsWithoutAClick) {
  // At 1.3 s the pads swell alone: a cut from where the wave stands would be a step many times
  // the music's own.
  const double stop_s = 1.3;
  const auto s = render(
      [&](pc::Mixer& m) {
        start_song(m, 0.0);
        m.music_stop(us(stop_s));
      },
      stop_s + 1.0);
  const size_t stop = static_cast<size_t>(stop_s * kRate);
  const size_t ramp = static_cast<size_t>(kRate * pc::MusicPlayer::kStopRampMs / 1000);
  const auto before = slice(s, stop_s - 0.02, 0.02);
  ASSERT_GT(rms(before), 300);
  int own_step = 0, ramp_step = 0;
  for (size_t i = 1; i < before.size(); ++i)
    own_step = std::max(own_step, std::abs(before[i] - before[i - 1]));
  for (size_t i = stop; i <= stop + ramp; ++i)
    ramp_step = std::max(ramp_step, std::abs(s[i] - s[i - 1]));
  EXPECT_LE(ramp_step, own_step);
  // The level falls along the ramp: under the wave's peak by the share of the ramp gone.
  const double top = peak(before);
  for (size_t i = 0; i < ramp; i += ramp / 4)
    EXPECT_LE(std::abs(s[stop + i]), top * (1.0 - double(i) / double(ramp)) * 1.1 + 1) << i;
  EXPECT_EQ(peak(slice(s, stop_s + pc::MusicPlayer::kStopRampMs / 1000.0, 1.0)), 0);
}

TEST(Music, FadeLowersEveryVoiceOver63Ticks) {
  const double fade_s = 8.0;
  const auto s = render(
      [&](pc::Mixer& m) {
        start_song(m, 0.0);
        m.music_fade(us(fade_s));
      },
      13.0);
  const double before = rms(slice(s, fade_s - 1.0, 1.0));
  ASSERT_GT(before, 1000);
  // 0.75 dB a tick: about -7 to -13 dB in the first window, -34 to -40 dB in the last.
  const struct {
    double from_ticks, to_ticks, at_most;
  } windows[] = {{9, 18, 0.6}, {27, 36, 0.2}, {45, 54, 0.05}};
  for (const auto& w : windows) {
    const double level =
        rms(slice(s, fade_s + w.from_ticks * kTickS, (w.to_ticks - w.from_ticks) * kTickS));
    EXPECT_LT(level, w.at_most * before) << "ticks " << w.from_ticks << "-" << w.to_ticks;
    EXPECT_GT(level, 0.0) << "ticks " << w.from_ticks << "-" << w.to_ticks;
  }
  // Silent from the 63rd tick on, not before the 62nd.
  size_t last = 0;
  for (size_t i = 0; i < s.size(); ++i)
    if (s[i] != 0) last = i;
  EXPECT_GT(static_cast<double>(last) / kRate, fade_s + 62 * kTickS);
  EXPECT_LT(static_cast<double>(last) / kRate, fade_s + 64 * kTickS);
}

TEST(Music, AnUnplayableModuleIsSilence) {
  std::vector<uint8_t> junk(100, 0x55);
  const auto s = render([&](pc::Mixer& m) { m.music_start(junk.data(), junk.size(), 0); }, 1.0);
  EXPECT_EQ(peak(s), 0);
}

TEST(Clocked, SameBytesWhateverTheRenderSteps) {
  const auto script = [](pc::Mixer& m) {
    start_song(m, 0.1);
    m.set_speaker(800, us(1.0));
    m.set_speaker(850, us(1.005));
    m.set_speaker(0, us(1.5));
    m.music_fade(us(3.0));
  };
  const auto whole = render(script, 4.0);
  const auto again = render(script, 4.0);
  EXPECT_EQ(whole, again);

  pc::Mixer mixer;
  std::vector<int16_t> stepped;
  mixer.set_capture(&stepped);
  script(mixer);
  for (uint64_t t = 0; t < us(4.0); t += 7333) mixer.render_until(t);
  mixer.render_until(us(4.0));
  EXPECT_EQ(stepped, whole);

  // Changes given in the order of the clock, each followed by rendering up to it.
  pc::Mixer live_order;
  std::vector<int16_t> interleaved;
  live_order.set_capture(&interleaved);
  live_order.render_until(us(0.1));
  start_song(live_order, 0.1);
  live_order.render_until(us(1.0));
  live_order.set_speaker(800, us(1.0));
  live_order.render_until(us(1.005));
  live_order.set_speaker(850, us(1.005));
  live_order.render_until(us(1.5));
  live_order.set_speaker(0, us(1.5));
  live_order.render_until(us(3.0));
  live_order.music_fade(us(3.0));
  live_order.render_until(us(4.0));
  EXPECT_EQ(interleaved, whole);
}

TEST(Clocked, RendersOnlyUpToTheTimeAsked) {
  pc::Mixer mixer;
  std::vector<int16_t> out;
  mixer.set_capture(&out);
  mixer.render_until(us(0.5));
  EXPECT_EQ(out.size(), 22050u);
  mixer.render_until(us(0.25));  // the clock never goes back
  EXPECT_EQ(out.size(), 22050u);
}

TEST(FreeRunning, ChangesApplyFromTheNextBufferWhateverTheirTime) {
  pc::Mixer mixer;
  std::vector<int16_t> capture;
  mixer.set_capture(&capture);
  mixer.set_free_running(true);
  mixer.set_speaker(1000, us(100.0));
  mixer.render_until(us(1.0));
  EXPECT_TRUE(capture.empty());
  std::vector<int16_t> buffer(4410);
  mixer.render(buffer.data(), buffer.size());
  EXPECT_NEAR(static_cast<double>(falling_crossings(buffer).size()), 100.0, 1.0);
  mixer.set_speaker(0, 0);
  mixer.render(buffer.data(), buffer.size());
  EXPECT_EQ(peak(buffer), 0);

  // Many changes before the device asks again (or with no device at all): the buffer plays
  // the state they end in.
  for (unsigned hz = 100; hz <= 2000; ++hz) mixer.set_speaker(hz, 0);
  start_song(mixer, 0);
  mixer.music_fade(0);
  mixer.music_stop(0);
  mixer.render(buffer.data(), buffer.size());
  EXPECT_NEAR(static_cast<double>(falling_crossings(buffer).size()), 200.0, 1.0);
  EXPECT_LT(peak(buffer), 8000);
}

TEST(FreeRunning, TheAudioThreadRendersWhileTheProgramChangesThings) {
  pc::Mixer mixer;
  mixer.set_free_running(true);
  std::thread audio([&] {
    std::vector<int16_t> buffer(512);
    for (int i = 0; i < 300; ++i) mixer.render(buffer.data(), buffer.size());
  });
  for (unsigned i = 0; i < 300; ++i) {
    mixer.set_speaker(800 + i, 0);
    if (i == 10) start_song(mixer, 0);
    if (i == 200) mixer.music_fade(0);
    if (i == 250) mixer.music_stop(0);
  }
  audio.join();
  mixer.set_speaker(0, 0);
  std::vector<int16_t> buffer(2048);
  mixer.render(buffer.data(), buffer.size());
  EXPECT_EQ(peak(buffer), 0);
}

}  // namespace
