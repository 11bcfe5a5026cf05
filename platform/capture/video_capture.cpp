// SPDX-License-Identifier: GPL-2.0-or-later
// platform/capture/video_capture.cpp: the video module found beside the running program and
// loaded on first use.
#include "platform/capture/video_capture.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace record {
namespace {

namespace fs = std::filesystem;

// bin/PROGRAM (or tests/PROGRAM in the build tree) and lib/kelvra/kelvra-video.so share a
// folder; installed, /usr/games/... and /usr/bin/... both find /usr/lib/kelvra.
fs::path module_path() {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return program.parent_path().parent_path() / "lib" / "kelvra" / "kelvra-video.so";
}

}  // namespace

bool container_for(const std::string& path, Container& out) {
  if (path.ends_with(".mkv")) {
    out = Container::Matroska;
  } else if (path.ends_with(".mp4")) {
    out = Container::Mp4;
  } else if (path.ends_with(".webm")) {
    out = Container::WebM;
  } else {
    return false;
  }
  return true;
}

std::unique_ptr<VideoCapture> open_video_capture(const std::string& path, Container container,
                                                 const VideoSettings& settings,
                                                 std::string* error) {
  const fs::path module = module_path();
  // Never unloaded: FFmpeg's libraries are not made to be taken out of a running process. A
  // second load only counts up.
  void* handle = module.empty() ? nullptr : ::dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = ::dlerror();
    *error = "no video module to record with (" +
             (why != nullptr ? std::string(why) : "the program's own path is unknown") + ")";
    return nullptr;
  }
  const auto entry =
      reinterpret_cast<OpenVideoCaptureEntry>(::dlsym(handle, kOpenVideoCaptureEntry));
  if (entry == nullptr) {
    *error = "the video module " + module.string() + " is of another build";
    return nullptr;
  }
  return std::unique_ptr<VideoCapture>(entry(path, container, settings, error));
}

}  // namespace record
