// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/opl_file.cpp: the two formats written by hand: each is a fixed header and a
// run of register/value pairs and waits, and no library writes either.
#include "platform/capture/opl_file.h"

#include <algorithm>
#include <array>

#include "platform/capture/little_endian.h"
#include "platform/process/atomic_file.h"

namespace record {
namespace {

constexpr int kVgmRate = 44100;
// No wait is longer than this (the ticks of a player are shorter): players that run their chip
// in steps of a rate rounded from each wait (adplay's) drift less over many short waits than
// over one long one.
constexpr uint64_t kMaxWaitMs = 50;
constexpr uint32_t kYm3812Clock = 3579545;
constexpr uint32_t kYmf262Clock = 14318180;

// A time of the log in another unit, rounded to the nearest.
uint64_t rescale(uint64_t t, int from_hz, int to_hz) {
  return (t * static_cast<uint64_t>(to_hz) + static_cast<uint64_t>(from_hz) / 2) /
         static_cast<uint64_t>(from_hz);
}

}  // namespace

bool opl_format_for(const std::string& path, OplFormat& out) {
  if (path.ends_with(".dro")) {
    out = OplFormat::Dro;
  } else if (path.ends_with(".vgm")) {
    out = OplFormat::Vgm;
  } else {
    return false;
  }
  return true;
}

bool log_needs_opl3(const pc::OplLog& log) {
  return std::any_of(log.writes.begin(), log.writes.end(), [](const pc::OplWrite& w) {
    return w.reg >= 0x100 && (w.reg != 0x105 || (w.value & 1) != 0);
  });
}

std::vector<uint8_t> encode_vgm(const pc::OplLog& log) {
  const bool opl3 = log_needs_opl3(log);
  std::vector<uint8_t> out(0x80, 0);
  out[0] = 'V';
  out[1] = 'g';
  out[2] = 'm';
  out[3] = ' ';
  store_le32(&out[0x08], 0x151);
  store_le32(&out[0x34], 0x80 - 0x34);  // the data right after the header
  store_le32(&out[opl3 ? 0x5C : 0x50], opl3 ? kYmf262Clock : kYm3812Clock);
  uint64_t written = 0;  // samples waited so far
  const auto wait_until = [&](uint64_t t) {
    while (written < t) {
      const uint64_t n = std::min<uint64_t>(t - written, kVgmRate * kMaxWaitMs / 1000);
      if (n <= 16) {
        out.push_back(static_cast<uint8_t>(0x70 + n - 1));
      } else if (n == 735) {
        out.push_back(0x62);
      } else if (n == 882) {
        out.push_back(0x63);
      } else {
        out.insert(out.end(), {0x61, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8)});
      }
      written += n;
    }
  };
  for (const pc::OplWrite& w : log.writes) {
    wait_until(rescale(w.sample, log.rate_hz, kVgmRate));
    const uint8_t command = !opl3 ? 0x5A : w.reg >= 0x100 ? 0x5F : 0x5E;
    out.insert(out.end(), {command, static_cast<uint8_t>(w.reg), w.value});
  }
  const uint64_t total = rescale(log.length, log.rate_hz, kVgmRate);
  wait_until(total);
  out.push_back(0x66);
  store_le32(&out[0x04], static_cast<uint32_t>(out.size() - 4));
  store_le32(&out[0x18], static_cast<uint32_t>(written));
  return out;
}

std::vector<uint8_t> encode_dro(const pc::OplLog& log) {
  // The registers used, in order of first use, are the codes 0-127 (bit 7 picks the bank); the
  // two codes after them are the short and the long delay.
  std::array<int, 256> code_of{};
  code_of.fill(-1);
  std::vector<uint8_t> codemap;
  for (const pc::OplWrite& w : log.writes) {
    const int low = w.reg & 0xFF;
    if (code_of[low] < 0 && codemap.size() < 127) {
      code_of[low] = static_cast<int>(codemap.size());
      codemap.push_back(static_cast<uint8_t>(low));
    }
  }
  const auto short_delay = static_cast<uint8_t>(codemap.size());
  // The long delay gets a code too, as readers expect, though no wait of ours needs it.
  const auto long_delay = static_cast<uint8_t>(codemap.size() + 1);
  std::vector<uint8_t> pairs;
  uint64_t written_ms = 0;
  const auto wait_until = [&](uint64_t ms) {
    while (ms > written_ms) {
      const uint64_t n = std::min(ms - written_ms, kMaxWaitMs);
      pairs.insert(pairs.end(), {short_delay, static_cast<uint8_t>(n - 1)});
      written_ms += n;
    }
  };
  for (const pc::OplWrite& w : log.writes) {
    const int code = code_of[w.reg & 0xFF];
    if (code < 0) continue;  // beyond the 127 codes: no chip has that many registers in use
    wait_until(rescale(w.sample, log.rate_hz, 1000));
    pairs.push_back(static_cast<uint8_t>(code | (w.reg >= 0x100 ? 0x80 : 0)));
    pairs.push_back(w.value);
  }
  wait_until(rescale(log.length, log.rate_hz, 1000));

  std::vector<uint8_t> out(26, 0);
  const char id[] = "DBRAWOPL";
  std::copy(id, id + 8, out.begin());
  store_le16(&out[0x08], 2);  // version 2.0
  store_le16(&out[0x0A], 0);
  store_le32(&out[0x0C], static_cast<uint32_t>(pairs.size() / 2));
  store_le32(&out[0x10], static_cast<uint32_t>(written_ms));
  out[0x14] = log_needs_opl3(log) ? 2 : 0;  // hardware: OPL2 or OPL3
  out[0x15] = 0;                            // pairs interleaved
  out[0x16] = 0;                            // no compression
  out[0x17] = short_delay;
  out[0x18] = long_delay;
  out[0x19] = static_cast<uint8_t>(codemap.size());
  out.insert(out.end(), codemap.begin(), codemap.end());
  out.insert(out.end(), pairs.begin(), pairs.end());
  return out;
}

bool write_opl_file(const std::string& path, const pc::OplLog& log, std::string* error) {
  OplFormat format{};
  if (!opl_format_for(path, format)) {
    if (error != nullptr) *error = path + ": the file must end in .dro or .vgm";
    return false;
  }
  const auto bytes = format == OplFormat::Dro ? encode_dro(log) : encode_vgm(log);
  return pc::write_file_atomically(path, bytes.data(), bytes.size(), error);
}

}  // namespace record
