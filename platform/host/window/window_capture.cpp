// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/window_capture.cpp: the requests turned into jobs on the program's
// thread, the files made from them on the capture thread.
#include "platform/host/window/window_capture.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <utility>

#include "platform/capture/opl_file.h"
#include "platform/capture/video_capture.h"
#include "platform/picture/png.h"
#include "platform/sound/mixer.h"

namespace pc::window {
namespace {

// Splits each capture between two threads joined by a queue of jobs. The program's thread reads
// the machine, picks the file names and posts jobs; the worker renders, encodes and writes them in
// the order posted, so a video's start, sound, pictures and stop cannot overtake each other. The
// mutex guards the queue and the stopping flag, while the recording and logging state belongs to
// the program's thread. Destruction drains the queue but posts nothing, so finish() must come
// first to end a running video or log.
void say(const std::string& program, const std::string& line) {
  std::fprintf(stderr, "%s: %s\n", program.c_str(), line.c_str());
}

}  // namespace

// The thread starts here and uses the mutex, condition and queue at once, so worker_ must stay
// declared after them.
WindowCapture::WindowCapture(std::string program)
    : program_(std::move(program)), worker_([this] { work(); }) {}

WindowCapture::~WindowCapture() {
  {
    // Set under the lock, or the wake-up could fall between the worker's test and its sleep and be
    // lost.
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  worker_.join();
}

std::string WindowCapture::folder() {
  const char* named = std::getenv("KELVRA_CAPTURE_DIR");
  return named != nullptr && *named != 0 ? named : "capture";
}

// Takes the first free number from 1, for each extension apart: with 0001 and 0003 present it
// gives 0002. Errors are ignored here, and a folder that cannot be made shows up when the worker
// writes the file.
std::string WindowCapture::next_name(const std::string& extension) const {
  const std::filesystem::path dir = folder();
  std::error_code ignored;
  std::filesystem::create_directories(dir, ignored);
  for (int n = 1;; ++n) {
    char number[16];
    std::snprintf(number, sizeof number, "%04d", n);
    const std::filesystem::path path = dir / (program_ + "-" + number + extension);
    if (!std::filesystem::exists(path, ignored)) return path.string();
  }
}

void WindowCapture::post(Job job) {
  {
    std::lock_guard lock(mutex_);
    jobs_.push_back(std::move(job));
  }
  changed_.notify_all();
}

void WindowCapture::take_sound(Machine& machine) {
  Sound sound;
  machine.mixer().take_live_samples(sound.samples);
  if (!sound.samples.empty()) post(std::move(sound));
}

// The video and log keys are toggles. Picture, time and file name are taken now, so a backlog in
// the queue does not shift them.
void WindowCapture::request(CaptureRequest request, Machine& machine) {
  switch (request) {
    case CaptureRequest::Picture: post(SavePicture{machine.video(), next_name(".png")}); return;
    case CaptureRequest::Video:
      if (recording_) {
        stop_video(machine);
        return;
      }
      recording_ = true;
      machine.mixer().set_live_capture(true);
      post(StartVideo{machine.video(), machine.video_generation(), machine.now_us(),
                      next_name(".mkv")});
      return;
    case CaptureRequest::OplLog:
      if (logging_) {
        stop_log(machine);
        return;
      }
      logging_ = true;
      log_path_ = next_name(".vgm");
      // The mixer gets a pointer to log_, which must stay in place until stop_opl_log().
      machine.mixer().start_opl_log(&log_);
      say(program_, "logging the FM chip to " + log_path_ + " (Ctrl+F7 stops)");
      return;
  }
}

void WindowCapture::refresh(Machine& machine, uint64_t t_us) {
  if (!recording_) return;
  take_sound(machine);
  post(Picture{machine.video(), machine.video_generation(), t_us});
}

void WindowCapture::stop_video(Machine& machine) {
  // The last sound has to be posted before StopVideo, since the worker drops samples once the
  // video is closed.
  take_sound(machine);
  machine.mixer().set_live_capture(false);
  recording_ = false;
  post(StopVideo{machine.now_us()});
}

void WindowCapture::stop_log(Machine& machine) {
  // The mixer must let go of log_ before it is moved into the job.
  machine.mixer().stop_opl_log();
  logging_ = false;
  post(SaveLog{std::move(log_), log_path_});
  // Gives the next log a fresh object in place of the moved-from one.
  log_ = OplLog{};
}

void WindowCapture::finish(Machine& machine) {
  if (recording_) stop_video(machine);
  if (logging_) stop_log(machine);
}

void WindowCapture::work() {
  // Only this thread touches the encoder, so it needs no lock.
  std::unique_ptr<record::VideoCapture> video;
  std::string video_path;
  for (;;) {
    Job job;
    {
      // Held just to take one job, so that post() never waits for an encoder or a disk.
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and everything done
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    if (auto* p = std::get_if<SavePicture>(&job)) {
      std::string error;
      if (write_png(p->path, render_video(p->video), &error)) {
        say(program_, "picture saved to " + p->path);
      } else {
        say(program_, "picture not saved: " + error);
      }
    } else if (auto* s = std::get_if<StartVideo>(&job)) {
      record::VideoSettings settings;
      settings.from_us = s->from_us;
      settings.audio_rate_hz = Mixer::kRateHz;
      video_path = s->path;
      std::string error;
      video = record::open_video_capture(s->path, record::Container::Matroska, settings, &error);
      if (!video) {
        say(program_, "video not recorded: " + error);
        // With video left null, the pictures and sound that follow are skipped, and StopVideo
        // passes without a second message.
        continue;
      }
      video->start(s->video, s->generation);
      say(program_, "recording a video to " + video_path + " (Ctrl+F6 stops)");
    } else if (auto* f = std::get_if<Picture>(&job)) {
      if (video) video->refresh(f->video, f->generation, f->t_us);
    } else if (auto* a = std::get_if<Sound>(&job)) {
      if (video) video->add_audio(a->samples.data(), a->samples.size());
    } else if (auto* e = std::get_if<StopVideo>(&job)) {
      if (!video) continue;
      std::string error;
      if (video->finish(e->end_us, &error)) {
        say(program_, "video saved to " + video_path);
      } else {
        say(program_, "video not saved: " + error);
      }
      video.reset();
    } else if (auto* l = std::get_if<SaveLog>(&job)) {
      std::string error;
      if (record::write_opl_file(l->path, l->log, &error)) {
        say(program_, "FM log saved to " + l->path);
      } else {
        say(program_, "FM log not saved: " + error);
      }
    }
  }
}

}  // namespace pc::window
