// SPDX-License-Identifier: GPL-2.0-or-later
// tools/headless-run/headless_run.cpp: one program run on the headless host, and its outputs
// written after.
#include "tools/headless-run/headless_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "platform/capture/gif_recorder.h"
#include "platform/capture/opl_file.h"
#include "platform/capture/video_capture.h"
#include "platform/capture/wav.h"
#include "platform/host/headless/headless_host.h"
#include "platform/host/headless/json_trace.h"
#include "platform/host/headless/shot_file.h"
#include "platform/machine/machine.h"
#include "platform/process/atomic_file.h"
#include "platform/process/fatal_signals.h"
#include "platform/process/standard_options.h"
#include "platform/sound/mixer.h"

namespace headless_run {
namespace {

void say(const std::string& line) { std::fprintf(stderr, "headless-run: %s\n", line.c_str()); }

// Paths on the command line are the caller's; the program's --cwd must not move them.
std::string absolute(const std::string& path) {
  if (path.empty()) return path;
  std::error_code ec;
  const auto full = std::filesystem::absolute(path, ec);
  return ec ? path : full.string();
}

// Every output file named: its option and its (absolute) path.
std::vector<std::pair<std::string, std::string>> outputs_of(const Options& options) {
  std::vector<std::pair<std::string, std::string>> out;
  auto add = [&](const char* option, const std::string& path) {
    if (!path.empty()) out.emplace_back(option, path);
  };
  add("--stdout", options.stdout_path);
  for (const Shot& shot : options.shots) add(shot.time_ms ? "--shot" : "--shot-end", shot.path);
  add("--trace", options.trace_path);
  add("--audio", options.audio_path);
  add("--record", options.record_path);
  add("--opl", options.opl_path);
  return out;
}

// Before anything runs: each output's folder is there and takes files, no output is a folder,
// and no two outputs are one file (a device, such as /dev/null, may take several). Nothing when
// all is well, else what is wrong.
std::optional<std::string> refuse_outputs(const Options& options) {
  namespace fs = std::filesystem;
  const auto outputs = outputs_of(options);
  for (size_t i = 0; i < outputs.size(); ++i) {
    const auto& [option, path] = outputs[i];
    const fs::path folder = fs::path(path).parent_path();
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
      return option + " " + path + ": the folder " + folder.string() + " is not there";
    const bool exists = ::stat(path.c_str(), &info) == 0;
    if (exists && S_ISDIR(info.st_mode)) return option + " " + path + ": is a folder";
    // A device or a pipe is written in place: its folder need not take files (/dev does not,
    // but for root).
    if (exists && !S_ISREG(info.st_mode)) continue;
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
      return option + " " + path + ": the folder " + folder.string() + " takes no files (" +
             std::strerror(errno) + ")";
    std::error_code ec;
    const fs::path real = fs::weakly_canonical(path, ec);
    for (size_t j = 0; j < i; ++j) {
      const fs::path other = fs::weakly_canonical(outputs[j].second, ec);
      if (other == real)
        return outputs[j].first + " and " + option + " name the same file, " + path;
    }
  }
  return std::nullopt;
}

// The redirected standard output. A regular file (or a new one) is written as a temporary file
// beside it and renamed over it once the run is over, as the other outputs are, so that a run
// that fails or is killed leaves the old file as it was; a device, a pipe or a link is written
// in place, as `> FILE` would.
class StdoutFile {
 public:
  ~StdoutFile() {
    if (fd_ < 0) return;
    ::close(fd_);
    if (!temp_.empty()) ::unlink(temp_.c_str());
  }
  bool open_for_writing(const std::string& path) {
    path_ = path;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
      fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
      return fd_ >= 0;
    }
    std::string temp = path + ".XXXXXX";
    pc::FatalSignalsHeld held;
    fd_ = ::mkstemp(temp.data());
    if (fd_ < 0) return false;
    ::fchmod(fd_, 0644);
    temp_ = temp;
    covered_.cover(temp_);
    return true;
  }
  int fd() const { return fd_; }
  // The output in place: synced and renamed over the old file (when written beside it).
  bool finish(std::string* error) {
    const int fd = fd_;
    fd_ = -1;
    if (fd < 0) return true;
    const bool synced = temp_.empty() || ::fsync(fd) == 0;
    int reason = synced ? 0 : errno;
    if (::close(fd) != 0 && reason == 0) reason = errno;
    if (!temp_.empty()) {
      pc::FatalSignalsHeld held;
      if (reason == 0 && ::rename(temp_.c_str(), path_.c_str()) != 0) reason = errno;
      if (reason != 0) ::unlink(temp_.c_str());
      covered_.release();
    }
    if (reason != 0 && error != nullptr)
      *error = "--stdout " + path_ + ": " + std::strerror(reason);
    return reason == 0;
  }

 private:
  int fd_ = -1;
  std::string path_;
  std::string temp_;  // empty: written in place
  pc::RemovedOnFatalSignal covered_;
};

}  // namespace

int main(int argc, char** argv, std::span<const Program> table) {
  pc::install_fatal_signal_handlers();
  std::string error;
  auto parsed = parse_options(argc, argv, &error);
  if (!parsed) {
    say(error);
    return kStatusUsage;
  }
  Options options = std::move(*parsed);
  if (options.help) return pc::write_answer(help_text(table));
  if (options.version) return pc::write_answer(pc::version_text("headless-run"));
  const Program* program = programs::find_program(table, options.program);
  if (program == nullptr) {
    std::string known;
    for (const Program& p : table) known += (known.empty() ? "" : ", ") + std::string(p.name);
    say("unknown program '" + options.program +
        "' (this build has: " + (known.empty() ? "none" : known) + ")");
    return kStatusUsage;
  }
  for (Shot& shot : options.shots) shot.path = absolute(shot.path);
  options.stdout_path = absolute(options.stdout_path);
  options.trace_path = absolute(options.trace_path);
  options.audio_path = absolute(options.audio_path);
  options.record_path = absolute(options.record_path);
  options.opl_path = absolute(options.opl_path);

  // Every refusal comes before any output is touched.
  if (const auto why = refuse_outputs(options)) {
    say(*why);
    return kStatusUsage;
  }
  if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) {
    say("--cwd " + options.cwd + ": " + std::strerror(errno));
    return kStatusUsage;
  }
  StdoutFile stdout_file;
  if (!options.stdout_path.empty() && !stdout_file.open_for_writing(options.stdout_path)) {
    say("--stdout " + options.stdout_path + ": " + std::strerror(errno));
    return kStatusUsage;
  }

  pc::HeadlessHost host;
  host.add_keys(options.keys);
  host.set_time_limit_us(options.max_ms * 1000);
  std::vector<size_t> shot_index(options.shots.size(), SIZE_MAX);
  for (size_t i = 0; i < options.shots.size(); ++i) {
    if (options.shots[i].time_ms) shot_index[i] = host.add_shot(*options.shots[i].time_ms * 1000);
  }
  const uint64_t record_from_us = options.record_from_ms * 1000;
  const uint64_t record_to_us = options.record_to_ms ? *options.record_to_ms * 1000 : UINT64_MAX;
  record::Container container{};
  const bool is_video =
      !options.record_path.empty() && record::container_for(options.record_path, container);
  std::vector<int16_t> samples;
  // The sound is clocked for a log too: the player's writes happen as its samples are rendered.
  if (!options.audio_path.empty() || is_video || !options.opl_path.empty())
    host.capture_audio(&samples);
  pc::JsonLinesTrace trace;
  std::optional<record::GifRecorder> recorder;
  std::unique_ptr<record::VideoCapture> video_recorder;
  std::string video_error;
  // The video's sound: the samples of the span, handed on as the clock renders them.
  const auto sample_at = [](uint64_t t_us) {
    return static_cast<size_t>(t_us * pc::Mixer::kRateHz / 1'000'000);
  };
  size_t samples_fed = sample_at(record_from_us);
  const auto feed_video_sound = [&] {
    const size_t upto = std::min(
        samples.size(), record_to_us == UINT64_MAX ? samples.size() : sample_at(record_to_us));
    if (upto <= samples_fed) return;
    video_recorder->add_audio(&samples[samples_fed], upto - samples_fed);
    samples_fed = upto;
  };
  if (is_video) {
    record::VideoSettings settings;
    settings.from_us = record_from_us;
    settings.to_us = record_to_us;
    settings.size = {options.record_scale, options.record_width, options.record_height};
    settings.audio_rate_hz = pc::Mixer::kRateHz;
    // A file that cannot be made is reported with the other outputs, after the run.
    video_recorder =
        record::open_video_capture(options.record_path, container, settings, &video_error);
    if (video_recorder) {
      host.set_frame_sink([&](const pc::Machine& m, uint64_t t_us) {
        feed_video_sound();
        video_recorder->refresh(m, t_us);
      });
    }
  } else if (!options.record_path.empty()) {
    recorder.emplace(record::RecordSettings{record_from_us, record_to_us, options.record_scale});
    host.set_frame_sink([&](const pc::Machine& m, uint64_t t_us) { recorder->refresh(m, t_us); });
  }

  pc::Machine machine(host);
  if (recorder) recorder->start(machine);
  if (video_recorder) video_recorder->start(machine);
  if (!options.trace_path.empty()) machine.set_trace(&trace);
  if (stdout_file.fd() >= 0) machine.set_stdout(pc::StdoutTarget::Redirected, stdout_file.fd());
  if (!options.audio_path.empty() || is_video) machine.mixer().set_capture(&samples);
  pc::OplLog opl_log;
  if (!options.opl_path.empty()) machine.mixer().start_opl_log(&opl_log);
  const int status = machine.run(program->entry);
  if (!options.opl_path.empty()) machine.mixer().stop_opl_log();

  bool outputs_ok = true;
  auto check = [&](bool ok) {
    if (!ok) {
      say(error);
      outputs_ok = false;
    }
  };
  check(stdout_file.finish(&error));
  for (size_t i = 0; i < options.shots.size(); ++i) {
    const auto& video =
        shot_index[i] == SIZE_MAX ? host.end_capture().video : host.captures()[shot_index[i]].video;
    check(pc::write_shot(options.shots[i].path, video, &error, options.shot_size));
  }
  if (!options.trace_path.empty()) {
    check(pc::write_file_atomically(options.trace_path, trace.text().data(), trace.text().size(),
                                    &error));
  }
  if (recorder && !recorder->write(host.end_time_us(), options.record_path, &error)) {
    error = "--record " + error;
    check(false);
  }
  if (is_video) {
    if (video_recorder) feed_video_sound();
    if (!video_recorder || !video_recorder->finish(host.end_time_us(), &video_error)) {
      error = "--record " + video_error;
      check(false);
    }
  }
  if (!options.record_path.empty()) {
    // The sound of the recorded span only, so that the two line up from their first moment.
    const size_t to =
        options.record_to_ms ? std::min(samples.size(), sample_at(record_to_us)) : samples.size();
    samples.erase(samples.begin() + static_cast<std::ptrdiff_t>(to), samples.end());
    samples.erase(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(
                                                         std::min(to, sample_at(record_from_us))));
  }
  if (!options.opl_path.empty() && !record::write_opl_file(options.opl_path, opl_log, &error)) {
    error = "--opl " + error;
    check(false);
  }
  if (!options.audio_path.empty())
    check(pc::write_wav(options.audio_path, samples, pc::Mixer::kRateHz, &error));
  return outputs_ok ? status : kStatusOutputFailed;
}

}  // namespace headless_run
