// SPDX-License-Identifier: GPL-2.0-or-later
// media_probe.cpp: ffprobe's and ffmpeg's output read through a pipe.
#include "tests/support/media_probe.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <set>
#include <sstream>

namespace test_support {
namespace {

// Standard output of a shell command, whole.
std::string command_output(const std::string& command) {
  std::string out;
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return out;
  }
  char buffer[1 << 16];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  // pclose returns the command's wait status, so a tool that fails also fails the test; the output
  // read up to then is still returned.
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << command;
  return out;
}

std::string quoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace

std::map<std::string, std::string> probe_stream(const std::filesystem::path& file,
                                                const std::string& kind) {
  std::map<std::string, std::string> fields;
  // The kind is ffprobe's stream letter, such as v or a, and ":0" picks the first stream of that
  // kind.
  std::istringstream lines(command_output("ffprobe -v error -select_streams " + kind +
                                          ":0 -show_streams -of default=nw=1 " + quoted(file)));
  std::string line;
  while (std::getline(lines, line)) {
    const size_t eq = line.find('=');
    // Split at the first '=', so a value may hold further ones: "width=640" becomes width and 640.
    // emplace keeps the first value when a key repeats.
    if (eq != std::string::npos) fields.emplace(line.substr(0, eq), line.substr(eq + 1));
  }
  return fields;
}

std::vector<double> picture_times(const std::filesystem::path& file) {
  std::vector<double> times;
  std::istringstream lines(command_output(
      "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 " +
      quoted(file)));
  std::string line;
  while (std::getline(lines, line)) {
    // stod throws on an empty string, so blank lines are passed over.
    if (!line.empty()) times.push_back(std::stod(line));
  }
  return times;
}

std::map<int, std::string> decode_pictures(const std::filesystem::path& file,
                                           const std::vector<int>& wanted, int width, int height,
                                           const std::string& pix_fmt, bool as_video_420) {
  std::map<int, std::string> pictures;
  // Bytes in one raw picture: three per pixel for rgb24, otherwise one and a half, as in 8-bit
  // 4:2:0. At 640x400 that is 768000 or 384000. A wrong size would shift every later picture in
  // the pipe.
  const size_t size = pix_fmt == "rgb24" ? static_cast<size_t>(width) * height * 3
                                         : static_cast<size_t>(width) * height * 3 / 2;
  const std::string filter =
      as_video_420 ? " -vf scale=flags=area+accurate_rnd+bitexact:out_color_matrix=bt709:"
                     "out_range=tv"
                   : "";
  // Passthrough keeps ffmpeg from repeating or dropping pictures to even out the frame rate, so
  // the count n below is the picture's place in the file.
  const std::string command = "ffmpeg -v error -i " + quoted(file) +
                              " -map 0:v:0 -fps_mode passthrough" + filter +
                              " -f rawvideo -pix_fmt " + pix_fmt + " -";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) {
    ADD_FAILURE() << "cannot run " << command;
    return pictures;
  }
  const std::set<int> want(wanted.begin(), wanted.end());
  std::string picture(size, '\0');
  // Reads on to the end even after the last wanted picture; closing the pipe early could make
  // ffmpeg fail on its write and upset the status check. Wanted numbers past the end are simply
  // absent from the map.
  for (int n = 0; std::fread(picture.data(), 1, size, pipe) == size; ++n) {
    if (want.count(n) != 0) pictures.emplace(n, picture);
  }
  EXPECT_EQ(::pclose(pipe), 0) << command;
  return pictures;
}

std::vector<int16_t> decode_sound(const std::filesystem::path& file) {
  const std::string bytes = command_output("ffmpeg -v error -i " + quoted(file) +
                                           " -map 0:a:0 -f s16le -ac 1 -ar 44100 -");
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i) {
    // Low byte first: 34 12 gives 0x1234, and FE FF gives -2. Without the uint8_t casts a low byte
    // of 80 or more would sign-extend over the high byte.
    samples[i] = static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) |
                                      (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  }
  return samples;
}

double psnr(const std::string& a, const std::string& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    const double d = static_cast<uint8_t>(a[i]) - static_cast<uint8_t>(b[i]);
    sum += d * d;
  }
  // Equal pictures have no error, and the division below would be by zero.
  if (sum == 0) return std::numeric_limits<double>::infinity();
  // A mean squared error of 1 gives about 48.1 dB.
  return 10 * std::log10(255.0 * 255.0 / (sum / static_cast<double>(a.size())));
}

Alignment best_alignment(const std::vector<int16_t>& a, const std::vector<int16_t>& b,
                         int max_lag) {
  // -2 lies below any correlation, so the first lag tried replaces it. On a tie the earlier lag
  // stays; with silence throughout, that is -max_lag with correlation 0.
  Alignment best{0, -2};
  for (int lag = -max_lag; lag <= max_lag; ++lag) {
    double ab = 0, aa = 0, bb = 0;
    for (size_t i = 0; i < a.size(); ++i) {
      // A positive lag means b runs late: a click at sample 100 of a and 103 of b is found at lag
      // 3.
      const int64_t j = static_cast<int64_t>(i) + lag;
      if (j < 0 || j >= static_cast<int64_t>(b.size())) continue;
      const double x = a[i];
      const double y = b[static_cast<size_t>(j)];
      ab += x * y;
      aa += x * x;
      bb += y * y;
    }
    // Dividing by the energy of the overlapping samples makes loudness drop out; a silent side
    // counts as 0.
    const double c = aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
    if (c > best.correlation) best = {lag, c};
  }
  return best;
}

}  // namespace test_support
