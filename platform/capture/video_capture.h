// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/video_capture.h: a video with its sound, recorded by the video module.
//
// The encoders come from FFmpeg's libraries, which bring about a hundred more shared libraries
// with them: loaded at every start they would double a program's memory and slow its first
// picture. So the recorder lives in a module of its own (kelvra-video.so, in lib/kelvra beside
// the bin folder of the program), loaded the first time a video is recorded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/capture/video_canvas.h"
#include "platform/machine/machine.h"

namespace record {

enum class Container { Matroska, Mp4, WebM };

// The container a file name asks for (.mkv, .mp4, .webm); false for any other ending.
bool container_for(const std::string& path, Container& out);

struct VideoSettings {
  uint64_t from_us = 0;
  uint64_t to_us = UINT64_MAX;  // the run's end when that comes first
  FrameSize size;
  int audio_rate_hz = 44100;
};

// A recording: the pictures of a span at their refreshes and the machine's samples of the same
// span. The details of each container are in video_recorder.h.
class VideoCapture {
 public:
  virtual ~VideoCapture() = default;
  // The picture shown until the first refresh.
  virtual void start(const pc::VideoState& video, uint64_t generation) = 0;
  // A refresh presented at t_us (in time order); generation changes whenever the picture may
  // have (an equal one promises the same picture as the refresh before).
  virtual void refresh(const pc::VideoState& video, uint64_t generation, uint64_t t_us) = 0;
  // The span's next samples, from its first on (mono, settings' rate).
  virtual void add_audio(const int16_t* samples, size_t count) = 0;
  // The run ended at end_us: the last pictures and sounds, and the file put in place. False when
  // nothing of the span was run or a write failed (error says why; no file is left).
  virtual bool finish(uint64_t end_us, std::string* error) = 0;

  void start(const pc::Machine& machine) { start(machine.video(), machine.video_generation()); }
  void refresh(const pc::Machine& machine, uint64_t t_us) {
    refresh(machine.video(), machine.video_generation(), t_us);
  }
};

// A recording to path, its temporary file made beside it; null with error saying why when the
// module cannot be loaded or the file cannot be made.
std::unique_ptr<VideoCapture> open_video_capture(const std::string& path, Container container,
                                                 const VideoSettings& settings, std::string* error);

// The module's entry, by this name in the module: the recorder opened, or null with error. The
// number changes with the interface, so that a module of another build is refused.
using OpenVideoCaptureEntry = VideoCapture* (*)(const std::string& path, Container container,
                                                const VideoSettings& settings, std::string* error);
inline constexpr const char* kOpenVideoCaptureEntry = "kelvra_open_video_capture_1";

}  // namespace record
