// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/media_encoders.h: the machine's sound and pictures through libavcodec's
// encoders: FLAC, AAC or Opus; H.264 or VP9 at 4:2:0 for sharing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct AVAudioFifo;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace record {

// Takes each packet an encoder gives (times in the encoder's time base); false stops the
// encoding.
using PacketSink = std::function<bool(AVPacket*)>;

// Settings that make the bytes depend on the input alone: a fixed number of threads, whatever the
// machine has, and libav's bit-exact flags.
constexpr int kEncoderThreads = 4;

class AudioEncoder {
 public:
  enum class Codec { Flac, Aac, Opus };

  AudioEncoder() = default;
  ~AudioEncoder();
  AudioEncoder(const AudioEncoder&) = delete;
  AudioEncoder& operator=(const AudioEncoder&) = delete;

  // Mono 16-bit samples at rate_hz in; Opus resamples to its own 48 kHz.
  bool open(Codec codec, int rate_hz, std::string* error);
  const AVCodecContext& context() const { return *context_; }
  // The next samples of the stream, from its first on.
  bool add(const int16_t* samples, size_t count, const PacketSink& sink, std::string* error);
  // The rest (a shorter last frame) and what the encoder holds back.
  bool finish(const PacketSink& sink, std::string* error);

 private:
  bool send(AVFrame* frame, const PacketSink& sink, std::string* error);
  bool drain_fifo(bool all, const PacketSink& sink, std::string* error);

  AVCodecContext* context_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int64_t next_pts_ = 0;
  std::vector<uint8_t> converted_;
};

class VideoEncoder {
 public:
  enum class Codec { H264, Vp9 };

  VideoEncoder() = default;
  ~VideoEncoder();
  VideoEncoder(const VideoEncoder&) = delete;
  VideoEncoder& operator=(const VideoEncoder&) = delete;

  // Constant frame_rate pictures a second of width x height, shown with sar_num:sar_den pixels.
  bool open(Codec codec, int width, int height, int sar_num, int sar_den, int frame_rate,
            std::string* error);
  const AVCodecContext& context() const { return *context_; }
  // Picture number pts (packed RGB, stride bytes a row), converted to BT.709 4:2:0.
  bool add(const uint8_t* rgb, int stride, int64_t pts, const PacketSink& sink, std::string* error);
  bool finish(const PacketSink& sink, std::string* error);

 private:
  bool send(AVFrame* frame, const PacketSink& sink, std::string* error);

  AVCodecContext* context_ = nullptr;
  SwsContext* converter_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
};

}  // namespace record
