// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/video_recorder.h: a run recorded as a video with its sound: the picture at each
// refresh of a span and the machine's samples of the same span.
//
// Matroska (.mkv) is the exact record: every refresh is a picture at its own time (to the
// millisecond, the container's unit), lossless, and the sound is FLAC. MP4 (.mp4: H.264 and AAC)
// and WebM (.webm: VP9 and Opus) are for sharing: 60 pictures a second, each the picture that the
// display shows at its moment (the last refresh at or before it), at a quality meant not to be
// told from the exact picture in motion.
//
// The frame's size is that of the span's first refresh (times the scale), or a fixed size; see
// video_canvas.h for pictures of another size. The sound's first sample is the span's start, so
// picture and sound line up from their first moment.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/h264_lossless.h"
#include "platform/capture/media_encoders.h"
#include "platform/capture/media_file.h"
#include "platform/capture/video_canvas.h"
#include "platform/capture/video_capture.h"
#include "platform/machine/machine.h"
#include "platform/picture/render.h"

namespace record {

class VideoRecorder final : public VideoCapture {
 public:
  static constexpr int kSharedRate = 60;  // pictures a second of .mp4 and .webm

  VideoRecorder(std::string path, Container container, VideoSettings settings);
  ~VideoRecorder() override;

  // The temporary file beside the path; false (error says why) when it cannot be made. Nothing
  // else is recorded then.
  bool open(std::string* error);
  using VideoCapture::refresh;
  using VideoCapture::start;
  void start(const pc::VideoState& video, uint64_t generation) override;
  void refresh(const pc::VideoState& video, uint64_t generation, uint64_t t_us) override;
  void add_audio(const int16_t* samples, size_t count) override;
  bool finish(uint64_t end_us, std::string* error) override;
  uint64_t pictures() const { return pictures_; }

 private:
  struct Shown {
    pc::VideoState video;
    uint64_t generation = 0;
    uint64_t t_us = 0;  // when it came (the span's start for the first)
  };

  bool lossless() const { return container_ == Container::Matroska; }
  uint64_t span_end(uint64_t end_us) const;
  uint64_t picture_time_us(uint64_t number) const;
  bool begin(const pc::VideoState& first);
  void draw(const Shown& shown, uint8_t* frame, int stride);
  void emit_lossless(uint64_t until_us);
  void emit_shared(uint64_t until_us);
  bool write_video(AVPacket* packet);
  bool write_audio(AVPacket* packet);
  void fail(const std::string& why);

  std::string path_;
  Container container_;
  VideoSettings settings_;
  MediaFile file_;
  bool opened_ = false;
  bool begun_ = false;
  std::string error_;
  FrameGeometry geometry_;
  Shown shown_;  // the picture on the display now
  bool have_shown_ = false;
  // Matroska: the picture waiting for its duration, which the next refresh gives.
  Shown pending_;
  bool have_pending_ = false;
  uint64_t pending_ms_ = 0;
  uint64_t encoded_generation_ = 0;
  bool encoded_any_ = false;
  std::unique_ptr<LosslessH264> lossless_;
  std::vector<uint8_t> access_unit_;
  // MP4 and WebM: the next picture's number, and the frame drawn last.
  uint64_t next_picture_ = 0;
  std::vector<uint8_t> frame_;
  uint64_t frame_generation_ = 0;
  bool frame_drawn_ = false;
  VideoEncoder video_;
  AudioEncoder audio_;
  int video_stream_ = -1;
  int audio_stream_ = -1;
  std::vector<int16_t> audio_waiting_;  // before the encoders start
  pc::RgbImage picture_;
  FrameScaler scaler_;
  uint64_t pictures_ = 0;
};

}  // namespace record
