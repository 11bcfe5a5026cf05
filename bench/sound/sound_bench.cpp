// SPDX-License-Identifier: GPL-2.0-or-later
// bench/sound/sound_bench.cpp: wall time the mixer spends on one second of audio, and the FM core
// alone against the unchanged core it was made from.
#include <adplug/hsc.h>
#include <adplug/opl.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "assets/bbsintro_assets.h"
#include "platform/sound/mixer.h"
#include "platform/sound/mixer_hsc_module.h"
#include "third_party/nuked-opl3/nukedopl.h"
#include "third_party/nuked-opl3/reference/reference_core.h"

namespace {

constexpr uint64_t kSecondUs = 1'000'000;
constexpr uint32_t kRate = pc::Mixer::kRateHz;

// One register write of the tune, at the frame before which it falls.
struct TimedWrite {
  uint32_t frame;
  uint16_t reg;
  uint8_t value;
};

class RecordingOpl final : public Copl {
 public:
  explicit RecordingOpl(std::vector<TimedWrite>& tape) : tape_(tape) { currType = TYPE_OPL2; }
  void write(int reg, int val) override {
    tape_.push_back({frame, static_cast<uint16_t>(reg), static_cast<uint8_t>(val)});
  }
  void init() override {}
  uint32_t frame = 0;

 private:
  std::vector<TimedWrite>& tape_;
};

// The intro tune's writes as the HSC player makes them at 18.2 ticks a second, for seconds.
std::vector<TimedWrite> record_intro_song(uint32_t seconds) {
  const std::string path = std::filesystem::temp_directory_path() /
                           ("sound_bench_intro_song_" + std::to_string(getpid()) + ".hsc");
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(intro_song),
             static_cast<std::streamsize>(pc::hsc::module_size(intro_song)));
  std::vector<TimedWrite> tape;
  RecordingOpl opl(tape);
  ChscPlayer player(&opl);
  const bool loaded = player.load(path, CProvider_Filesystem());
  std::remove(path.c_str());
  if (!loaded) return tape;
  for (uint64_t tick = 0; opl.frame < seconds * kRate; ++tick) {
    opl.frame = static_cast<uint32_t>(tick * kRate * 65536 / 1193182);
    player.update();
  }
  return tape;
}

const std::vector<TimedWrite>& intro_song_tape() {
  static const std::vector<TimedWrite> tape = record_intro_song(60);
  return tape;
}

// The unchanged core, stereo, averaged to mono as the chip interface did before.
struct ReferenceCore {
  std::unique_ptr<opl3_reference_core, void (*)(opl3_reference_core*)> core{
      opl3_reference_new(kRate), opl3_reference_free};
  std::vector<int16_t> stereo;
  void write(uint16_t reg, uint8_t value) { opl3_reference_write(core.get(), reg, value); }
  void render(int16_t* mono, uint32_t frames) {
    stereo.resize(2 * frames);
    opl3_reference_generate_stream(core.get(), stereo.data(), frames);
    for (uint32_t i = 0; i < frames; ++i)
      mono[i] = static_cast<int16_t>((stereo[2 * i] + stereo[2 * i + 1]) / 2);
  }
};

struct LeanCore {
  std::unique_ptr<opl3_chip> chip = [] {
    auto fresh = std::make_unique<opl3_chip>();
    OPL3Lean_Reset(fresh.get(), kRate);
    return fresh;
  }();
  void write(uint16_t reg, uint8_t value) { OPL3Lean_WriteRegBuffered(chip.get(), reg, value); }
  void render(int16_t* mono, uint32_t frames) {
    OPL3Lean_GenerateStreamMono(chip.get(), mono, frames);
  }
};

// The FM core alone on the intro tune's first minute, one iteration a second of it.
template <typename Core>
void BM_FmCore(benchmark::State& state) {
  const std::vector<TimedWrite>& tape = intro_song_tape();
  auto core = std::make_unique<Core>();
  std::vector<int16_t> mono(kRate);
  size_t next = 0;
  uint32_t frame = 0;
  for (auto _ : state) {
    if (next == tape.size()) {  // the minute is over: from its start again
      core = std::make_unique<Core>();
      next = 0;
      frame = 0;
    }
    const uint32_t end = frame + kRate;
    uint32_t done = 0;
    while (frame < end) {
      for (; next < tape.size() && tape[next].frame <= frame; ++next)
        core->write(tape[next].reg, tape[next].value);
      const uint32_t until = next < tape.size() ? std::min(end, tape[next].frame) : end;
      core->render(mono.data() + done, until - frame);
      done += until - frame;
      frame = until;
    }
    benchmark::DoNotOptimize(mono.data());
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FmCore<ReferenceCore>)->Name("BM_FmCore/unchanged")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FmCore<LeanCore>)->Name("BM_FmCore/lean")->Unit(benchmark::kMillisecond);

// Clocked, with a capture: what headless-run --audio pays per second of the intro.
void BM_ClockedIntroSong(benchmark::State& state) {
  pc::Mixer mixer;
  std::vector<int16_t> capture;
  capture.reserve(pc::Mixer::kRateHz);
  mixer.set_capture(&capture);
  mixer.music_start(intro_song, pc::hsc::module_size(intro_song), 0);
  uint64_t t = 0;
  for (auto _ : state) {
    capture.clear();
    t += kSecondUs;
    mixer.render_until(t);
    benchmark::DoNotOptimize(capture.data());
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClockedIntroSong)->Unit(benchmark::kMillisecond);

// Clocked without a capture: the player keeps time, the chip is not run.
void BM_ClockedUnheard(benchmark::State& state) {
  pc::Mixer mixer;
  mixer.music_start(intro_song, pc::hsc::module_size(intro_song), 0);
  uint64_t t = 0;
  for (auto _ : state) {
    t += kSecondUs;
    mixer.render_until(t);
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ClockedUnheard)->Unit(benchmark::kMicrosecond);

// Free-running, in the window's sound buffers (1,024 frames), with the speaker sounding as well.
void BM_FreeRunningBuffers(benchmark::State& state) {
  pc::Mixer mixer;
  mixer.set_free_running(true);
  mixer.music_start(intro_song, pc::hsc::module_size(intro_song), 0);
  mixer.set_speaker(800, 0);
  std::vector<int16_t> buffer(1024);
  constexpr int kBuffersPerSecond = pc::Mixer::kRateHz / 1024;
  for (auto _ : state) {
    for (int i = 0; i < kBuffersPerSecond; ++i) mixer.render(buffer.data(), buffer.size());
    benchmark::DoNotOptimize(buffer.data());
  }
  state.counters["realtime_x"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_FreeRunningBuffers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
