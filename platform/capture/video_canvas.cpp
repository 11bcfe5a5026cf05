// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/video_canvas.cpp: the frame's size and shape, whole-pixel enlargement, and
// area scaling by hand (libswscale's area filter only shrinks; it enlarges bilinearly, which
// blurs every pixel edge).
#include "platform/capture/video_canvas.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <numeric>

namespace record {
namespace {

// Output pixel index covers source pixels [index * source / target, (index + 1) * source / target):
// each one it touches gets its share of 256, the shares adding up to 256.
void area_taps(int source, int target, int index, ScaleTap& tap) {
  // Counting in 1 / target source pixels keeps every bound a whole number. For 3 pixels into 2,
  // output pixel 0 covers 0 to 3, which is all of source pixel 0 (2 units) and half of pixel 1 (1
  // unit), with weights 170 and 86.
  const int64_t begin = static_cast<int64_t>(index) * source;  // in 1 / target source pixels
  const int64_t end = begin + source;
  tap.first = static_cast<int>(begin / target);
  // The end is exclusive; without the - 1, a range ending on a pixel boundary would take in one
  // more pixel of no weight.
  const int last = static_cast<int>((end - 1) / target);
  tap.weight.clear();
  int given = 0;
  for (int s = tap.first; s <= last; ++s) {
    // Covered counts from begin through pixel s, not pixel s alone. Rounding this running total
    // and storing the differences makes the weights add up to exactly 256, since the last total is
    // source itself.
    const int64_t covered = std::min<int64_t>(end, static_cast<int64_t>(s + 1) * target) - begin;
    const int upto = static_cast<int>(covered * 256 / source);
    tap.weight.push_back(static_cast<uint16_t>(upto - given));
    given = upto;
  }
}

}  // namespace

bool parse_frame_size(const std::string& text, FrameSize& out, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
  };
  const size_t x = text.find('x');
  if (x == std::string::npos) return fail("wants WIDTHxHEIGHT, such as 1440x1080: " + text);
  int width = 0, height = 0;
  const char* begin = text.data();
  const char* end = begin + text.size();
  // from_chars stops at the first character that is no digit without reporting an error, so the
  // end pointers are compared too: "1440x1080p" and "64x64x64" are refused.
  const auto w = std::from_chars(begin, begin + x, width);
  const auto h = std::from_chars(begin + x + 1, end, height);
  if (w.ec != std::errc() || w.ptr != begin + x || h.ec != std::errc() || h.ptr != end || x == 0)
    return fail("wants WIDTHxHEIGHT, such as 1440x1080: " + text);
  // 4:2:0 video keeps one colour sample for each 2x2 block, which even sides divide without
  // remainder. Negative numbers, which from_chars accepts, fail the lower limits.
  if (width < 64 || width > 7680 || height < 64 || height > 4320 || width % 2 != 0 ||
      height % 2 != 0)
    return fail("wants an even width of 64-7680 and an even height of 64-4320: " + text);
  out = FrameSize{1, width, height};
  return true;
}

FrameGeometry frame_geometry(const FrameSize& size, int picture_width, int picture_height) {
  FrameGeometry g;
  // A width above zero means a fixed frame size, and the scale is then ignored.
  if (size.width > 0) {
    g.width = size.width;
    g.height = size.height;
  } else {
    g.width = picture_width * size.scale;
    g.height = picture_height * size.scale;
  }
  // Shown at 4:3: sar = (4 * height) / (3 * width).
  const int num = 4 * g.height;
  const int den = 3 * g.width;
  // Reduced to lowest terms: 720x400 gives 1600:2160, which is 20:27, and 1440x1080 gives 1:1.
  const int common = std::gcd(num, den);
  g.sar_num = num / common;
  g.sar_den = den / common;
  return g;
}

void FrameScaler::plan(int picture_width, int picture_height, int width, int height) {
  const int wanted[4] = {picture_width, picture_height, width, height};
  // The taps depend on these four sizes alone, so frames of an unchanged size reuse them.
  if (std::equal(wanted, wanted + 4, planned_)) return;
  std::copy(wanted, wanted + 4, planned_);
  columns_.resize(width);
  for (int x = 0; x < width; ++x) area_taps(picture_width, width, x, columns_[x]);
  rows_.resize(height);
  for (int y = 0; y < height; ++y) area_taps(picture_height, height, y, rows_[y]);
  line_.assign(static_cast<size_t>(width) * 3, 0);
}

void FrameScaler::draw(const pc::RgbImage& picture, uint8_t* frame, int stride, int width,
                       int height) {
  const int pw = picture.width;
  const int ph = picture.height;
  // A picture without pixels gives a black frame, and returning here keeps the remainders below
  // from dividing by zero.
  if (pw <= 0 || ph <= 0) {
    for (int y = 0; y < height; ++y)
      std::memset(frame + static_cast<size_t>(y) * stride, 0, width * 3);
    return;
  }
  // Both directions must be exact multiples: 720x400 fills 1440x1200 as 2x3 blocks, but 1440x1080
  // takes the area path because 1080 is no multiple of 400. Shrinking takes that path as well.
  if (width % pw == 0 && height % ph == 0) {
    // Whole pixels: each source row widened once, then copied down.
    const int sx = width / pw;
    const int sy = height / ph;
    for (int y = 0; y < ph; ++y) {
      // The first of the sy frame rows that source row y fills.
      uint8_t* out = frame + static_cast<size_t>(y) * sy * stride;
      const uint8_t* in = picture.at(0, y);
      if (sx == 1) {
        std::memcpy(out, in, static_cast<size_t>(pw) * 3);
      } else if (sx == 2) {
        uint8_t* o = out;
        for (int x = 0; x < pw; ++x, in += 3, o += 6) {
          std::memcpy(o, in, 3);
          std::memcpy(o + 3, in, 3);
        }
      } else {
        uint8_t* o = out;
        for (int x = 0; x < pw; ++x, in += 3) {
          for (int k = 0; k < sx; ++k, o += 3) std::memcpy(o, in, 3);
        }
      }
      for (int k = 1; k < sy; ++k)
        std::memcpy(out + static_cast<size_t>(k) * stride, out, static_cast<size_t>(width) * 3);
    }
    return;
  }
  plan(pw, ph, width, height);
  // Rows scaled across into sums of 256ths, then down into the frame: 65536ths, rounded.
  for (int y = 0; y < height; ++y) {
    // The sums build up over several source rows, so they must start from zero for each output
    // row.
    std::fill(line_.begin(), line_.end(), 0u);
    const ScaleTap& row = rows_[y];
    for (size_t r = 0; r < row.weight.size(); ++r) {
      const uint32_t wy = row.weight[r];
      // A very thin share can round down to 0, and such a row would add nothing.
      if (wy == 0) continue;
      const uint8_t* in = picture.at(0, std::min(ph - 1, row.first + static_cast<int>(r)));
      for (int x = 0; x < width; ++x) {
        const ScaleTap& col = columns_[x];
        uint32_t sum[3] = {0, 0, 0};
        for (size_t c = 0; c < col.weight.size(); ++c) {
          const uint8_t* p =
              in + static_cast<size_t>(std::min(pw - 1, col.first + static_cast<int>(c))) * 3;
          sum[0] += p[0] * col.weight[c];
          sum[1] += p[1] * col.weight[c];
          sum[2] += p[2] * col.weight[c];
        }
        uint32_t* l = &line_[static_cast<size_t>(x) * 3];
        // The weights add up to 256 each way, so a sum reaches at most 255 * 65536, well within 32
        // bits.
        l[0] += sum[0] * wy;
        l[1] += sum[1] * wy;
        l[2] += sum[2] * wy;
      }
    }
    uint8_t* out = frame + static_cast<size_t>(y) * stride;
    // Adding half of 65536 rounds to the nearest: equal shares of 255 and 0 give 127.5, stored as
    // 128. Full white comes out as exactly 255, so no clamping is needed.
    for (int i = 0; i < width * 3; ++i) out[i] = static_cast<uint8_t>((line_[i] + 32768) >> 16);
  }
}

}  // namespace record
