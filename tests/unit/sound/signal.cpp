// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/signal.cpp: RMS, peak, Goertzel power and zero crossings.
#include "tests/unit/sound/signal.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace sound_test {

// Measures 16-bit mono samples taken at kRate, so that tests can check level, pitch and spectrum
// as numbers. The public functions read the signal by const reference and share no state, so no
// call order is needed. Frequency content is found in two ways: tone_power runs a recurrence for
// one frequency over the whole signal, while band_share sums the bins that fft leaves in place for
// each whole frame.
std::vector<int16_t> slice(const std::vector<int16_t>& s, double from_s, double length_s) {
  const size_t first = std::min(s.size(), static_cast<size_t>(from_s * kRate));
  const size_t last = std::min(s.size(), first + static_cast<size_t>(length_s * kRate));
  return {s.begin() + static_cast<std::ptrdiff_t>(first),
          s.begin() + static_cast<std::ptrdiff_t>(last)};
}

double rms(const std::vector<int16_t>& s) {
  if (s.empty()) return 0.0;
  double sum = 0.0;
  for (int16_t v : s) sum += static_cast<double>(v) * v;
  return std::sqrt(sum / static_cast<double>(s.size()));
}

int peak(const std::vector<int16_t>& s) {
  int p = 0;
  // Widened to int first, so that -32768 gives 32768, which int16_t cannot hold.
  for (int16_t v : s) p = std::max(p, std::abs(static_cast<int>(v)));
  return p;
}

double tone_power(const std::vector<int16_t>& s, double hz) {
  const double w = 2.0 * std::numbers::pi * hz / kRate;
  const double coeff = 2.0 * std::cos(w);
  double s1 = 0.0, s2 = 0.0;
  for (int16_t v : s) {
    const double s0 = v / 32768.0 + coeff * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  const double power = s1 * s1 + s2 * s2 - coeff * s1 * s2;
  const double n = static_cast<double>(s.size());
  // A full-scale sine that fits the length gives a power of about (n/2)^2, so this yields 2 *
  // (n^2/4) / n^2 = 0.5.
  return 2.0 * power / (n * n);
}

namespace {

// In-place radix-2 FFT; size a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Bit-reversal order: for n = 8, index 1 trades with 4. The i < j test swaps a pair once; a
  // second swap would undo it.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double angle = -2.0 * std::numbers::pi / static_cast<double>(len);
    const std::complex<double> step(std::cos(angle), std::sin(angle));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const auto u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

}  // namespace

double band_share(const std::vector<int16_t>& s, double low_hz, double high_hz) {
  constexpr size_t kFrame = 4096;
  const double bin_hz = kRate / kFrame;
  double band = 0.0, total = 0.0;
  std::vector<std::complex<double>> frame(kFrame);
  // Samples after the last whole frame are left out, so fewer than 4096 samples give a share of 0.
  for (size_t at = 0; at + kFrame <= s.size(); at += kFrame) {
    for (size_t i = 0; i < kFrame; ++i) frame[i] = s[at + i];
    fft(frame);
    // Bin 0 is the DC offset and is skipped; the upper half mirrors the lower for real input.
    for (size_t k = 1; k < kFrame / 2; ++k) {
      const double power = std::norm(frame[k]);
      total += power;
      const double hz = static_cast<double>(k) * bin_hz;
      if (hz >= low_hz && hz <= high_hz) band += power;
    }
  }
  return total > 0.0 ? band / total : 0.0;
}

std::vector<size_t> falling_crossings(const std::vector<int16_t>& s) {
  std::vector<size_t> at;
  // Going 5, 0, -3 reports only the index of the 0, because the next step no longer starts above
  // zero.
  for (size_t i = 1; i < s.size(); ++i)
    if (s[i - 1] > 0 && s[i] <= 0) at.push_back(i);
  return at;
}

}  // namespace sound_test
