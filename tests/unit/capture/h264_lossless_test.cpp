// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/capture/h264_lossless_test.cpp: the lossless H.264 writer against libavcodec's
// decoder: every picture decodes to exactly what went in.
#include <gtest/gtest.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/mem.h>
}

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/capture/h264_bits.h"
#include "platform/capture/h264_lossless.h"

namespace {

using record::LosslessH264;

// A picture as packed RGB, width x height.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
  uint8_t* at(int x, int y) { return &rgb[(static_cast<size_t>(y) * width + x) * 3]; }
};

class Decoder {
 public:
  explicit Decoder(const std::vector<uint8_t>& configuration) {
    const AVCodec* codec = avcodec_find_decoder(AV_CODEC_ID_H264);
    context_ = avcodec_alloc_context3(codec);
    context_->extradata =
        static_cast<uint8_t*>(av_mallocz(configuration.size() + AV_INPUT_BUFFER_PADDING_SIZE));
    std::memcpy(context_->extradata, configuration.data(), configuration.size());
    context_->extradata_size = static_cast<int>(configuration.size());
    context_->thread_count = 1;
    context_->err_recognition = AV_EF_EXPLODE | AV_EF_BITSTREAM | AV_EF_CRCCHECK;
    opened_ = avcodec_open2(context_, codec, nullptr) == 0;
    frame_ = av_frame_alloc();
    packet_ = av_packet_alloc();
  }
  ~Decoder() {
    avcodec_free_context(&context_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
  }
  bool opened() const { return opened_; }

  // Decodes one access unit; the picture it gives (the decoder holds none back).
  bool decode(const std::vector<uint8_t>& unit, Picture& out, std::string& why) {
    av_new_packet(packet_, static_cast<int>(unit.size()));
    std::memcpy(packet_->data, unit.data(), unit.size());
    int status = avcodec_send_packet(context_, packet_);
    av_packet_unref(packet_);
    if (status < 0) {
      why = "send " + std::to_string(status);
      return false;
    }
    status = avcodec_receive_frame(context_, frame_);
    if (status < 0) {
      why = "receive " + std::to_string(status);
      return false;
    }
    if (frame_->format != AV_PIX_FMT_GBRP) {
      why = "format " + std::to_string(frame_->format);
      return false;
    }
    out.width = frame_->width;
    out.height = frame_->height;
    out.rgb.assign(static_cast<size_t>(out.width) * out.height * 3, 0);
    for (int y = 0; y < out.height; ++y) {
      for (int x = 0; x < out.width; ++x) {
        uint8_t* p = out.at(x, y);
        p[0] = frame_->data[2][y * frame_->linesize[2] + x];
        p[1] = frame_->data[0][y * frame_->linesize[0] + x];
        p[2] = frame_->data[1][y * frame_->linesize[1] + x];
      }
    }
    sar_num = frame_->sample_aspect_ratio.num;
    sar_den = frame_->sample_aspect_ratio.den;
    av_frame_unref(frame_);
    return true;
  }
  int sar_num = 0;
  int sar_den = 0;

 private:
  AVCodecContext* context_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool opened_ = false;
};

void fill_noise(Picture& p, int x0, int y0, int w, int h, std::mt19937& random, int colours) {
  std::uniform_int_distribution<int> pick(0, colours - 1);
  for (int y = std::max(0, y0); y < std::min(p.height, y0 + h); ++y) {
    for (int x = std::max(0, x0); x < std::min(p.width, x0 + w); ++x) {
      const int c = pick(random);
      uint8_t* q = p.at(x, y);
      q[0] = static_cast<uint8_t>(c * 37);
      q[1] = static_cast<uint8_t>(c * 91 + 3);
      q[2] = static_cast<uint8_t>(c == 0 ? 0 : 255 - c);
    }
  }
}

// A block of a text screen's kinds: one colour (the edge next to it, or another), its top edge
// row repeated down, or its left edge column repeated across; the same edges as the intra
// predictions use.
void fill_flat(Picture& p, int bx, int by, int kind, std::mt19937& random) {
  const uint8_t colour[3] = {static_cast<uint8_t>(random() % 4 * 80),
                             static_cast<uint8_t>(random() % 4 * 80), 170};
  for (int y = by; y < std::min(p.height, by + 16); ++y) {
    for (int x = bx; x < std::min(p.width, bx + 16); ++x) {
      const uint8_t* from = colour;
      if (kind == 1 && by > 0) from = p.at(x, by - 1);
      if (kind == 2 && bx > 0) from = p.at(bx - 1, y);
      if (kind == 3 && bx > 0) from = p.at(bx - 1, by);
      std::memcpy(p.at(x, y), from, 3);
    }
  }
}

// The picture before, each 16x16 block (on the grid) moved by one of the vectors, kept, made
// anew as noise, or made flat in one of the ways above: neighbours with all kinds of motion and
// of coding, so that the decoder's prediction of each block's motion and of its samples from
// its neighbours is tried in every arrangement.
Picture shuffle_blocks(const Picture& before, std::mt19937& random,
                       const std::vector<std::pair<int, int>>& vectors) {
  Picture next = before;
  const int n = static_cast<int>(vectors.size());
  std::uniform_int_distribution<int> pick(0, n + 6);
  std::uniform_int_distribution<int> any_vector(0, std::max(0, n - 1));
  for (int by = 0; by < before.height; by += 16) {
    for (int bx = 0; bx < before.width; bx += 16) {
      const int choice = pick(random);
      if (choice == n) continue;  // kept
      if (choice == n + 1) {
        fill_noise(next, bx, by, 16, 16, random, 16);
        continue;
      }
      if (choice > n + 1 && choice < n + 6) {
        fill_flat(next, bx, by, choice - n - 2, random);
        continue;
      }
      // One vector for the block, or one for each of its halves.
      const bool halves = choice == n + 6 && n > 0;
      if (choice == n + 6 && !halves) continue;
      const auto upper = vectors[static_cast<size_t>(halves ? any_vector(random) : choice)];
      const auto lower = halves ? vectors[static_cast<size_t>(any_vector(random))] : upper;
      for (int y = by; y < std::min(before.height, by + 16); ++y) {
        const auto [dx, dy] = y < by + 8 ? upper : lower;
        for (int x = bx; x < std::min(before.width, bx + 16); ++x) {
          const int sx = std::clamp(x + dx, 0, before.width - 1);
          const int sy = std::clamp(y + dy, 0, before.height - 1);
          std::memcpy(next.at(x, y), const_cast<Picture&>(before).at(sx, sy), 3);
        }
      }
    }
  }
  return next;
}

// A scroll: everything moves by (dx, dy), the uncovered edge made anew.
Picture scrolled(const Picture& before, int dx, int dy, std::mt19937& random) {
  Picture next = before;
  fill_noise(next, 0, 0, next.width, next.height, random, 8);
  for (int y = 0; y < before.height; ++y) {
    for (int x = 0; x < before.width; ++x) {
      const int sx = x + dx;
      const int sy = y + dy;
      if (sx < 0 || sy < 0 || sx >= before.width || sy >= before.height) continue;
      std::memcpy(next.at(x, y), const_cast<Picture&>(before).at(sx, sy), 3);
    }
  }
  return next;
}

void load(LosslessH264& encoder, const Picture& p) {
  for (int y = 0; y < p.height; ++y) {
    std::memcpy(encoder.picture() + static_cast<size_t>(y) * encoder.stride(),
                &p.rgb[static_cast<size_t>(y) * p.width * 3], static_cast<size_t>(p.width) * 3);
  }
}

TEST(LosslessH264, EveryPictureDecodesToExactlyWhatWentIn) {
  struct Case {
    int width, height, key_interval;
    const char* what;
  };
  const Case cases[] = {
      {64, 48, 0, "whole macroblocks, one key picture"},
      {100, 70, 0, "cropped to a size that is no multiple of 16"},
      {160, 96, 4, "a key picture every fourth"},
  };
  const std::vector<std::pair<int, int>> vectors = {{0, 16}, {0, -16}, {16, 0},  {-9, 0},
                                                    {0, 8},  {8, 0},   {-16, 16}};
  for (const unsigned seed : {1234u, 99u, 7u, 31337u})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      std::mt19937 random(seed + static_cast<unsigned>(c.width));
      LosslessH264 encoder(c.width, c.height, 20, 27, 70.0);
      encoder.set_key_interval(c.key_interval);
      encoder.set_search_vectors(vectors);
      Decoder decoder(encoder.configuration());
      ASSERT_TRUE(decoder.opened());
      Picture picture{c.width, c.height, {}};
      picture.rgb.assign(static_cast<size_t>(c.width) * c.height * 3, 0);
      fill_noise(picture, 0, 0, c.width, c.height, random, 16);
      picture = shuffle_blocks(picture, random, {});
      std::vector<uint8_t> unit;
      int keys = 0;
      for (int n = 0; n < 40; ++n) {
        SCOPED_TRACE("picture " + std::to_string(n));
        bool key = false;
        if (n % 7 == 3) {
          key = encoder.encode_repeat(unit);  // the same picture again
        } else {
          if (n > 0) {
            if (n % 3 == 0) {
              picture = scrolled(picture, n % 2 == 0 ? 0 : 8, n % 2 == 0 ? 16 : 0, random);
            } else {
              picture = shuffle_blocks(picture, random, vectors);
            }
          }
          load(encoder, picture);
          key = encoder.encode(unit);
        }
        keys += key ? 1 : 0;
        Picture decoded;
        std::string why;
        ASSERT_TRUE(decoder.decode(unit, decoded, why)) << why;
        ASSERT_EQ(decoded.width, c.width);
        ASSERT_EQ(decoded.height, c.height);
        ASSERT_TRUE(decoded.rgb == picture.rgb);
        EXPECT_EQ(decoder.sar_num, 20);
        EXPECT_EQ(decoder.sar_den, 27);
      }
      EXPECT_EQ(keys, c.key_interval == 0 ? 1 : (40 + c.key_interval - 1) / c.key_interval);
    }
}

TEST(LosslessH264, ABlockMovedByAKnownStepCostsAFewBitsAndANewOneItsSamples) {
  LosslessH264 encoder(640, 480, 1, 1, 60.0);
  encoder.set_search_vectors({{0, 8}});
  std::mt19937 random(7);
  Picture picture{640, 480, {}};
  picture.rgb.assign(640 * 480 * 3, 0);
  fill_noise(picture, 0, 0, 640, 480, random, 16);
  std::vector<uint8_t> unit;
  load(encoder, picture);
  encoder.encode(unit);
  EXPECT_GT(unit.size(), 640u * 480 * 3);  // the key picture: every sample
  encoder.encode_repeat(unit);
  EXPECT_LT(unit.size(), 16u);
  // Scrolled up by 8 rows: all but the last row of blocks (40, whose lower half is new) is a
  // copy, and those 40 are samples as they are.
  picture = scrolled(picture, 0, 8, random);
  load(encoder, picture);
  encoder.encode(unit);
  EXPECT_GT(unit.size(), 40u * 768);
  EXPECT_LT(unit.size(), 40u * 768 + 400);
}

TEST(LosslessH264, BlocksTheirNeighboursPredictCostAFewBits) {
  // Stripes down the first column of blocks, the last stripe's colour across the rest: the
  // first block is samples, those below it repeat the row above, those right of them the
  // column on their left.
  LosslessH264 encoder(640, 480, 1, 1, 60.0);
  Picture picture{640, 480, {}};
  picture.rgb.assign(640 * 480 * 3, 0);
  for (int y = 0; y < 480; ++y) {
    for (int x = 0; x < 640; ++x) {
      const int stripe = std::min(x, 15);
      uint8_t* p = picture.at(x, y);
      p[0] = static_cast<uint8_t>(stripe * 16);
      p[1] = static_cast<uint8_t>(255 - stripe * 9);
      p[2] = static_cast<uint8_t>(stripe % 3 * 100);
    }
  }
  std::vector<uint8_t> unit;
  load(encoder, picture);
  encoder.encode(unit);
  EXPECT_LT(unit.size(), 768u + 1200 * 3);  // one block as samples, 1,199 in a few bits each
  Decoder decoder(encoder.configuration());
  Picture decoded;
  std::string why;
  ASSERT_TRUE(decoder.decode(unit, decoded, why)) << why;
  EXPECT_TRUE(decoded.rgb == picture.rgb);
}

TEST(H264Bits, ExpGolombCodesAndStartCodeEmulation) {
  record::BitWriter bits;
  bits.put_ue(0);   // 1
  bits.put_ue(1);   // 010
  bits.put_ue(6);   // 00111
  bits.put_se(-2);  // ue(4): 00101
  bits.put_se(1);   // ue(1): 010
  bits.finish();    // 1 + zeros
  // 1010 0011 1001 0101 0 | 1 0000000
  EXPECT_EQ(bits.bytes(), (std::vector<uint8_t>{0xA3, 0x95, 0x40}));
  std::vector<uint8_t> nal;
  record::append_nal(nal, 3, 5, {0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x04});
  EXPECT_EQ(nal, (std::vector<uint8_t>{0, 0, 0, 11, 0x65, 0x00, 0x00, 0x03, 0x01, 0x00, 0x00, 0x03,
                                       0x00, 0x00, 0x04}));
}

}  // namespace
