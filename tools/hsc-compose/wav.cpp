// tools/hsc-compose/wav.cpp: clocked rendering of a module and the WAV container.
#include "tools/hsc-compose/wav.h"

#include <string>

#include "platform/sound/mixer.h"

namespace hsc_compose {
namespace {

uint64_t us(double seconds) { return static_cast<uint64_t>(seconds * 1e6 + 0.5); }

// Appends the low bytes of value, lowest first, as RIFF wants its numbers: put(out, 36, 4) appends
// 24 00 00 00 in hex.
void put(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<int16_t> render_module(const std::vector<uint8_t>& module, const RenderPlan& plan) {
  pc::Mixer mixer;
  std::vector<int16_t> samples;
  mixer.set_capture(&samples);
  mixer.music_start(module.data(), module.size(), 0);
  if (plan.fade_at) mixer.music_fade(us(*plan.fade_at));
  if (plan.stop_at) mixer.music_stop(us(*plan.stop_at));
  mixer.render_until(us(plan.seconds));
  return samples;
}

std::vector<uint8_t> wav_bytes(const std::vector<int16_t>& samples, int rate_hz) {
  const uint32_t data_bytes = static_cast<uint32_t>(samples.size() * 2);
  std::vector<uint8_t> out;
  for (char c : std::string("RIFF")) out.push_back(static_cast<uint8_t>(c));
  // The RIFF size counts what follows this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data
  // chunk's header, then the samples.
  put(out, 36 + data_bytes, 4);
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  put(out, 16, 4);
  put(out, 1, 2);  // PCM
  put(out, 1, 2);  // mono
  put(out, static_cast<uint32_t>(rate_hz), 4);
  // Bytes a second: one channel of two bytes, so 44100 Hz gives 88200.
  put(out, static_cast<uint32_t>(rate_hz) * 2, 4);
  put(out, 2, 2);
  put(out, 16, 2);
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  put(out, data_bytes, 4);
  for (int16_t s : samples) put(out, static_cast<uint16_t>(s), 2);
  return out;
}

}  // namespace hsc_compose
