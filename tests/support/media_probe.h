// SPDX-License-Identifier: GPL-2.0-or-later
// media_probe.h: video files read back through Debian's ffprobe and ffmpeg, as an outside
// reader: stream fields, picture times, chosen pictures, the sound.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// ffprobe's fields of the first stream of a kind ("v" or "a"): width, height, codec_name,
// pix_fmt, sample_aspect_ratio, display_aspect_ratio, sample_rate...
std::map<std::string, std::string> probe_stream(const std::filesystem::path& file,
                                                const std::string& kind);

// The presentation time of every picture, in seconds, in order.
std::vector<double> picture_times(const std::filesystem::path& file);

// Pictures by number, as the decoder gives them (every picture, none dropped or repeated), each
// width x height in pix_fmt ("rgb24" or "yuv420p"): bytes of the wanted ones only. With
// as_video_420, RGB pictures are taken to yuv420p as a 4:2:0 video holds them (an area filter,
// BT.709 limited range), to be compared with such a video's own pictures.
std::map<int, std::string> decode_pictures(const std::filesystem::path& file,
                                           const std::vector<int>& wanted, int width, int height,
                                           const std::string& pix_fmt, bool as_video_420 = false);

// The sound decoded to mono 16-bit at 44100 Hz.
std::vector<int16_t> decode_sound(const std::filesystem::path& file);

// PSNR of two pictures of equal size and format over all their bytes, as ffmpeg's filter
// weights 4:2:0 (each plane's bytes counted alike); infinity when equal.
double psnr(const std::string& a, const std::string& b);

// The lag (samples of b after a) within +-max_lag where the two correlate best, and that
// correlation (normalised, over the overlap).
struct Alignment {
  int lag = 0;
  double correlation = 0;
};
Alignment best_alignment(const std::vector<int16_t>& a, const std::vector<int16_t>& b, int max_lag);

}  // namespace test_support
