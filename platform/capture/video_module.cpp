// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/video_module.cpp: the video module's one entry, the only name it shows.
#include "platform/capture/video_capture.h"
#include "platform/capture/video_recorder.h"

extern "C" __attribute__((visibility("default"))) record::VideoCapture* kelvra_open_video_capture_1(
    const std::string& path, record::Container container, const record::VideoSettings& settings,
    std::string* error) {
  auto recorder = std::make_unique<record::VideoRecorder>(path, container, settings);
  if (!recorder->open(error)) return nullptr;
  return recorder.release();
}

// The entry's type as the programs call it.
static_assert(
    std::is_same_v<decltype(&kelvra_open_video_capture_1), record::OpenVideoCaptureEntry>);
