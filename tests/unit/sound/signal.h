// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/signal.h: measurements on rendered mono sound for the sound tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sound_test {

constexpr double kRate = 44100.0;

// Samples from first to first + count (clamped to the signal).
std::vector<int16_t> slice(const std::vector<int16_t>& s, double from_s, double length_s);
double rms(const std::vector<int16_t>& s);
int peak(const std::vector<int16_t>& s);
// Mean power at frequency hz (Goertzel), normalised so that a full-scale sine gives 0.5.
double tone_power(const std::vector<int16_t>& s, double hz);
// The share of the signal's power that lies between low_hz and high_hz (short-time spectrum).
double band_share(const std::vector<int16_t>& s, double low_hz, double high_hz);
// Times (in samples) where the signal crosses zero going down.
std::vector<size_t> falling_crossings(const std::vector<int16_t>& s);

}  // namespace sound_test
