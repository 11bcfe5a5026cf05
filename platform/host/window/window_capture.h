// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/window_capture.h: what the capture keys make: the picture as a PNG, a
// video with its sound (.mkv), an OPL log (.vgm), written on a thread of their own so that
// neither the program nor the window loses its pace to an encoder or a disk.
//
// Files go to the folder that KELVRA_CAPTURE_DIR names, else to capture/ in the current
// directory (made when needed), as PROGRAM-NNNN.png / .mkv / .vgm, numbered past every file of
// that name already there; one line on standard error says what was written.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "platform/host/window/mailbox.h"
#include "platform/machine/machine.h"
#include "platform/sound/opl_log.h"

namespace pc::window {

class WindowCapture {
 public:
  explicit WindowCapture(std::string program);
  ~WindowCapture();  // what is under way is finished and written
  WindowCapture(const WindowCapture&) = delete;
  WindowCapture& operator=(const WindowCapture&) = delete;

  // ---- the program's thread
  // A capture key, acted on at the machine's present time.
  void request(CaptureRequest request, Machine& machine);
  // A refresh presented at t_us (machine time): a picture of the video under way.
  void refresh(Machine& machine, uint64_t t_us);
  // The run's end: a video or a log under way ends here.
  void finish(Machine& machine);

  // The folder captures go to, and the first free name there for this extension.
  static std::string folder();
  std::string next_name(const std::string& extension) const;

 private:
  struct SavePicture {
    VideoState video;
    std::string path;
  };
  struct StartVideo {
    VideoState video;
    uint64_t generation = 0;
    uint64_t from_us = 0;
    std::string path;
  };
  struct Picture {
    VideoState video;
    uint64_t generation = 0;
    uint64_t t_us = 0;
  };
  struct Sound {
    std::vector<int16_t> samples;
  };
  struct StopVideo {
    uint64_t end_us = 0;
  };
  struct SaveLog {
    OplLog log;
    std::string path;
  };
  using Job = std::variant<SavePicture, StartVideo, Picture, Sound, StopVideo, SaveLog>;

  void post(Job job);
  void take_sound(Machine& machine);
  void stop_video(Machine& machine);
  void stop_log(Machine& machine);
  void work();

  std::string program_;
  bool recording_ = false;
  bool logging_ = false;
  OplLog log_;  // filled by the mixer while logging
  std::string log_path_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Job> jobs_;
  bool stopping_ = false;
  std::thread worker_;
};

}  // namespace pc::window
