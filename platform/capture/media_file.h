// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/media_file.h: a video container file (Matroska, MP4, WebM) written through
// libavformat, beside its final name until it is complete.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture/video_capture.h"
#include "platform/process/atomic_file.h"

struct AVFormatContext;
struct AVCodecContext;
struct AVPacket;
struct AVStream;

namespace record {

// Streams are added, then start() writes the header; packets follow in any order of streams
// (interleaved by their times); finish() writes the index and puts the file in place. Nothing of
// the run's own time or of the machine goes into the file: the same packets give the same bytes.
class MediaFile {
 public:
  MediaFile();
  ~MediaFile();
  MediaFile(const MediaFile&) = delete;
  MediaFile& operator=(const MediaFile&) = delete;

  // The temporary file beside path; false with error when it cannot be made.
  bool open(const std::string& path, Container container, std::string* error);
  // A stream from an open encoder; returns its index.
  int add_stream(const AVCodecContext& encoder);
  // A stream of pictures coded elsewhere: H.264 with its configuration record (avcC), times in
  // 1/time_base_den seconds.
  int add_h264_stream(int width, int height, int sar_num, int sar_den,
                      const std::vector<uint8_t>& configuration, int time_base_den);
  bool start(std::string* error);
  // A packet of stream index, its times in that stream's own time base as added (the encoder's,
  // or 1/time_base_den); the packet is taken (left empty).
  bool write(int index, AVPacket* packet, std::string* error);
  bool finish(std::string* error);

 private:
  bool fail(const std::string& what, int code, std::string* error);
  bool mend_webm_display_size(std::string* error);

  pc::AtomicOutput output_;
  AVFormatContext* format_ = nullptr;
  std::vector<std::pair<int, int>> time_bases_;  // as given, per stream
  Container container_ = Container::Matroska;
  bool started_ = false;
};

// libav's message for an error code.
std::string av_error_text(int code);

}  // namespace record
