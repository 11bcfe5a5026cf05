// SPDX-License-Identifier: GPL-2.0-or-later
// tests/programs/record/video_run_test.cpp: headless-run --record FILE.mkv/.mp4/.webm on the real
// programs, read back by ffprobe and ffmpeg against shots and sound of the same run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/picture/png.h"
#include "tests/support/files.h"
#include "tests/support/headless_run.h"
#include "tests/support/media_probe.h"

namespace {

namespace fs = std::filesystem;
using test_support::decode_pictures;
using test_support::decode_sound;
using test_support::picture_times;
using test_support::probe_stream;
using test_support::read_file;
using ::testing::HasSubstr;

// The span that the tests record: bbsintro's picture scrolls a row at every refresh and its
// marquee runs, so a picture off by one refresh is far from the right one.
constexpr int kFromMs = 500;
constexpr int kToMs = 2500;

// The samples of a 16-bit mono WAV file's data chunk (written by headless-run: 44 bytes first).
std::vector<int16_t> wav_samples(const std::string& bytes) {
  std::vector<int16_t> samples(bytes.size() < 44 ? 0 : (bytes.size() - 44) / 2);
  std::memcpy(samples.data(), bytes.data() + 44, samples.size() * 2);
  return samples;
}

class VideoRunTest : public test_support::HeadlessRunFixture {
 protected:
  VideoRunTest() : HeadlessRunFixture("bbsintro") {}

  // bbsintro over the span, recorded to name, with more arguments.
  int record(const std::string& name, const std::vector<std::string>& more = {}) {
    std::vector<std::string> args = {"--keys",        "@4000 ",
                                     "--stdout",      "/dev/null",
                                     "--max-ms",      std::to_string(kToMs),
                                     "--record",      path(name),
                                     "--record-from", std::to_string(kFromMs),
                                     "--record-to",   std::to_string(kToMs)};
    args.insert(args.end(), more.begin(), more.end());
    return run(args);
  }
};

constexpr int kTimeLimit = 124;  // the runs stop at the span's end

TEST_F(VideoRunTest, MatroskaHoldsEveryRefreshExactlyAndTheSoundSampleForSample) {
  ASSERT_EQ(record("v.mkv", {"--audio", path("v.wav")}), kTimeLimit) << read("err.txt");
  const auto video = probe_stream(path("v.mkv"), "v");
  EXPECT_EQ(video.at("codec_name"), "h264");
  EXPECT_EQ(video.at("pix_fmt"), "gbrp");
  EXPECT_EQ(video.at("width"), "640");
  EXPECT_EQ(video.at("height"), "480");
  EXPECT_EQ(video.at("display_aspect_ratio"), "4:3");
  EXPECT_EQ(probe_stream(path("v.mkv"), "a").at("codec_name"), "flac");

  // A picture for every refresh (59.94 Hz in 80x60), after the one that stands at the start.
  const std::vector<double> times = picture_times(path("v.mkv"));
  ASSERT_GT(times.size(), 100u);
  EXPECT_EQ(times[0], 0.0);
  for (size_t i = 2; i < times.size(); ++i) {
    const long gap_ms = std::lround((times[i] - times[i - 1]) * 1000);
    EXPECT_GE(gap_ms, 16) << i;
    EXPECT_LE(gap_ms, 17) << i;
  }

  // A dozen pictures against shots of the same moments: bbsintro draws the next picture just
  // after a refresh and then waits, so the screen a millisecond before a refresh is the one
  // that the refresh shows.
  std::vector<int> wanted;
  std::vector<std::string> shot_args;
  for (size_t i = 5; i < times.size() && wanted.size() < 12; i += times.size() / 12) {
    wanted.push_back(static_cast<int>(i));
    const long ms = kFromMs + std::lround(times[i] * 1000) - 1;
    shot_args.push_back("--shot");
    shot_args.push_back(std::to_string(ms) + ":" + path("shot" + std::to_string(i) + ".png"));
  }
  ASSERT_EQ(run([&] {
              std::vector<std::string> args = {"--keys",    "@4000 ",   "--stdout",
                                               "/dev/null", "--max-ms", std::to_string(kToMs)};
              args.insert(args.end(), shot_args.begin(), shot_args.end());
              return args;
            }()),
            kTimeLimit);
  const auto pictures = decode_pictures(path("v.mkv"), wanted, 640, 480, "rgb24");
  ASSERT_EQ(pictures.size(), wanted.size());
  for (const int i : wanted) {
    SCOPED_TRACE("picture " + std::to_string(i));
    const auto shot = pc::read_png(path("shot" + std::to_string(i) + ".png"));
    ASSERT_TRUE(shot.has_value());
    const std::string& picture = pictures.at(i);
    ASSERT_EQ(picture.size(), shot->pixels.size());
    EXPECT_EQ(std::memcmp(picture.data(), shot->pixels.data(), picture.size()), 0);
  }

  const std::vector<int16_t> wav = wav_samples(read("v.wav"));
  ASSERT_EQ(wav.size(), static_cast<size_t>((kToMs - kFromMs) * 441 / 10));
  EXPECT_TRUE(decode_sound(path("v.mkv")) == wav);
}

TEST_F(VideoRunTest, SharedVideosAreCloseToTheExactPicturesAndInSyncWithTheSound) {
  // The exact record at the same size is the reference for the pictures, the WAV for the sound.
  ASSERT_EQ(record("exact.mkv", {"--record-scale", "2", "--audio", path("v.wav")}), kTimeLimit);
  const std::vector<double> exact_times = picture_times(path("exact.mkv"));
  const std::vector<int16_t> wav = wav_samples(read("v.wav"));
  for (const char* name : {"v.mp4", "v.webm"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(record(name, {"--record-scale", "2"}), kTimeLimit) << read("err.txt");
    const auto video = probe_stream(path(name), "v");
    EXPECT_EQ(video.at("width"), "1280");
    EXPECT_EQ(video.at("pix_fmt"), "yuv420p");
    EXPECT_EQ(video.at("display_aspect_ratio"), "4:3");
    const std::vector<double> times = picture_times(path(name));
    ASSERT_EQ(times.size(), static_cast<size_t>((kToMs - kFromMs) * 60 / 1000));

    // Picture k stands for the moment k / 60 s: the exact picture is the refresh shown then (a
    // moment too close to a refresh to tell is left out).
    std::vector<int> shared, exact;
    for (int k = 6; k < static_cast<int>(times.size()) && shared.size() < 12; k += 7) {
      const double t = k / 60.0;
      size_t j = 0;
      bool near = false;
      for (size_t i = 0; i < exact_times.size(); ++i) {
        if (exact_times[i] <= t) j = i;
        near = near || std::abs(exact_times[i] - t) < 0.0015;
      }
      if (near || j == 0 || j + 1 >= exact_times.size()) continue;
      shared.push_back(k);
      exact.push_back(static_cast<int>(j));
    }
    ASSERT_GE(shared.size(), 8u);
    std::vector<int> exact_around;
    for (const int j : exact) exact_around.insert(exact_around.end(), {j - 1, j, j + 1});
    const auto got = decode_pictures(path(name), shared, 1280, 960, "yuv420p");
    const auto want = decode_pictures(path("exact.mkv"), exact_around, 1280, 960, "yuv420p", true);
    for (size_t n = 0; n < shared.size(); ++n) {
      SCOPED_TRACE("picture " + std::to_string(shared[n]));
      const double right = test_support::psnr(got.at(shared[n]), want.at(exact[n]));
      EXPECT_GT(right, 40.0);
      // A refresh earlier or later is far off: the picture is in time to within a refresh.
      EXPECT_LT(test_support::psnr(got.at(shared[n]), want.at(exact[n] - 1)), right - 6);
      EXPECT_LT(test_support::psnr(got.at(shared[n]), want.at(exact[n] + 1)), right - 6);
    }

    const std::vector<int16_t> sound = decode_sound(path(name));
    EXPECT_NEAR(static_cast<double>(sound.size()), static_cast<double>(wav.size()), 2048);
    const auto aligned = test_support::best_alignment(wav, sound, 2 * 735);
    EXPECT_GT(aligned.correlation, 0.99);
    EXPECT_LE(std::abs(aligned.lag), 735);  // one refresh at 60 Hz
  }
}

TEST_F(VideoRunTest, EveryVideoIsShownAtFourToThree) {
  struct Case {
    std::string program, file;
    std::vector<std::string> size;
    const char* width;
    const char* height;
    const char* sar;
  };
  const Case cases[] = {
      {"bbsintro", "b.mkv", {}, "640", "480", "1:1"},
      {"groupintro", "g.mkv", {"--record-scale", "2"}, "1440", "800", "20:27"},
      {"groupintro", "g.webm", {}, "720", "400", "20:27"},
      {"groupintro", "g.mp4", {"--record-size", "1440x1080"}, "1440", "1080", "1:1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::vector<std::string> args = {c.program,    "--keys",        "@3000 ", "--stdout",
                                     "/dev/null",  "--max-ms",      "1500",   "--record",
                                     path(c.file), "--record-from", "1000"};
    args.insert(args.end(), c.size.begin(), c.size.end());
    test_support::ToolRedirect redirect;
    redirect.err = path("err.txt");
    ASSERT_EQ(test_support::run_headless(args, redirect), kTimeLimit) << read("err.txt");
    const auto video = probe_stream(path(c.file), "v");
    EXPECT_EQ(video.at("width"), c.width);
    EXPECT_EQ(video.at("height"), c.height);
    EXPECT_EQ(video.at("sample_aspect_ratio"), c.sar);
    EXPECT_EQ(video.at("display_aspect_ratio"), "4:3");
  }
}

TEST_F(VideoRunTest, TheSameRunGivesTheSameBytes) {
  for (const char* name : {"a.mkv", "a.mp4", "a.webm"}) {
    SCOPED_TRACE(name);
    const std::string again = std::string("again") + name;
    ASSERT_EQ(record(name, {"--record-from", "1500"}), kTimeLimit) << read("err.txt");
    ASSERT_EQ(record(again, {"--record-from", "1500"}), kTimeLimit) << read("err.txt");
    const std::string bytes = read(name);
    EXPECT_GT(bytes.size(), 1000u);
    EXPECT_TRUE(bytes == read(again));
  }
}

TEST_F(VideoRunTest, BadOptionsAreRefusedBeforeTheRunAndAFailedWriteLeavesNoFile) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {{"--record", path("x.avi")}, 2, "must end in .gif, .mkv, .mp4 or .webm"},
      {{"--record", path("x.mkv"), "--record-scale", "5"}, 2, "--record-scale wants 1, 2, 3 or 4"},
      {{"--record", path("x.mkv"), "--record-size", "1440"}, 2, "--record-size wants WIDTHxHEIGHT"},
      {{"--record", path("x.mkv"), "--record-size", "1441x1080"}, 2, "even width"},
      {{"--record", path("x.gif"), "--record-size", "1440x1080"}, 2, "is for a video"},
      {{"--record", path("x.mp4"), "--record-size", "1440x1080", "--record-scale", "2"},
       2,
       "one or the other"},
      {{"--record", path("missing/x.mkv")}, 2, "x.mkv: the folder"},
      {{"--record", path("x.webm"), "--record-from", "60000"}, 3, "nothing to record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments[1]);
    std::vector<std::string> args = {"--keys",    "@1000 ",   "--stdout",
                                     "/dev/null", "--max-ms", "1500"};
    args.insert(args.end(), c.arguments.begin(), c.arguments.end());
    EXPECT_EQ(run(args), c.status);
    EXPECT_THAT(read("err.txt"), HasSubstr(c.message));
  }
  // Past the file-size limit: the old file stays, and no temporary file is left beside it.
  test_support::write_file(path("keep.mkv"), "old");
  test_support::ToolRedirect redirect;
  redirect.err = path("err.txt");
  redirect.file_size_limit = 200'000;
  EXPECT_EQ(test_support::run_headless({"bbsintro", "--keys", "@4000 ", "--stdout", "/dev/null",
                                        "--max-ms", "2500", "--record", path("keep.mkv")},
                                       redirect),
            3);
  EXPECT_THAT(read("err.txt"), HasSubstr("keep.mkv"));
  EXPECT_EQ(read("keep.mkv"), "old");
  std::vector<std::string> left;
  for (const auto& entry : fs::directory_iterator(fs::path(path("keep.mkv")).parent_path()))
    left.push_back(entry.path().filename().string());
  EXPECT_THAT(left, ::testing::UnorderedElementsAre("keep.mkv", "err.txt", "out.txt"));
}

// The programs load the video module from lib/kelvra beside their own folder; a headless-run
// without it still runs and writes its other files, and says what is missing.
TEST_F(VideoRunTest, WithoutTheVideoModuleTheOtherFilesAreWrittenAndTheOldVideoKept) {
  const fs::path alone = fs::path(path("alone")) / "bin" / "headless-run";
  fs::create_directories(alone.parent_path());
  fs::copy_file(test_support::headless_run_tool(), alone);
  test_support::write_file(path("keep.mkv"), "old");
  test_support::ToolRedirect redirect;
  redirect.err = path("err.txt");
  EXPECT_EQ(test_support::run_program(
                alone,
                {"bbsintro", "--keys", "@4000 ", "--stdout", "/dev/null", "--max-ms", "1500",
                 "--record", path("keep.mkv"), "--audio", path("a.wav")},
                redirect),
            3);
  EXPECT_THAT(read("err.txt"), HasSubstr("--record no video module to record with"));
  EXPECT_THAT(read("err.txt"), HasSubstr("lib/kelvra/kelvra-video.so"));
  EXPECT_EQ(read("keep.mkv"), "old");
  EXPECT_GT(read("a.wav").size(), 44u + 44100u);
}

}  // namespace
