// SPDX-License-Identifier: GPL-2.0-or-later
// tests/programs/record/record_run_test.cpp: headless-run --record on the real programs, against
// shots and sound of the same run.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/picture/png.h"
#include "tests/unit/capture/gif_reader.h"

namespace {

namespace fs = std::filesystem;
using record_test::DecodedGif;
using ::testing::HasSubstr;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The samples of a 16-bit mono WAV file's data chunk.
std::vector<int16_t> wav_samples(const fs::path& path) {
  const std::string bytes = read_file(path);
  std::vector<int16_t> samples;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    if (bytes.compare(at, 4, "data") == 0) {
      samples.resize(std::min<size_t>(size, bytes.size() - at - 8) / 2);
      std::memcpy(samples.data(), &bytes[at + 8], samples.size() * 2);
      break;
    }
    at += 8 + size;
  }
  return samples;
}

class RecordRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    tool_ = fs::path(KELVRA_BIN_DIR) / "headless-run";
    ASSERT_TRUE(fs::exists(tool_)) << tool_;
    dir_ =
        fs::temp_directory_path() /
        ("record-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  int run(const std::string& arguments) {
    const std::string command = tool_.string() + " " + arguments + " 2>" +
                                (dir_ / "err.txt").string() + " >" + (dir_ / "out.txt").string();
    const int raw = std::system(command.c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::string err() const { return read_file(dir_ / "err.txt"); }
  DecodedGif gif(const std::string& name) const {
    std::string error;
    auto decoded = record_test::read_gif_file(path(name), &error);
    EXPECT_TRUE(decoded.has_value()) << error;
    return decoded ? *decoded : DecodedGif{};
  }

  fs::path tool_;
  fs::path dir_;
};

bool same_pixels(const pc::RgbImage& a, const pc::RgbImage& b) {
  return a.width == b.width && a.height == b.height && a.pixels == b.pixels;
}

// groupintro from its first slide to its sign-off, the tagline ended by a key at 20 s: the
// moments chosen are pictures that stand still for a while (slides 1, 3 and 4 between their fades,
// the sign-off).
TEST_F(RecordRunTest, GroupintroRecordingShowsTheShotsPixelsAndLastsTheSpan) {
  constexpr uint64_t kFrom = 600;
  constexpr uint64_t kTo = 23'000;
  const uint64_t moments[] = {1000, 2200, 3350, 21'000, 22'500};
  const auto shot_name = [](uint64_t ms) {
    std::string name = std::to_string(ms);
    name += ".png";
    return name;
  };
  std::string shots;
  for (uint64_t ms : moments) {
    for (int offset : {-30, 0, 10}) {
      shots += " --shot ";
      shots += std::to_string(ms + offset);
      shots += ":";
      shots += path(shot_name(ms + offset));
    }
  }
  ASSERT_EQ(run("groupintro --keys '@20000 ' --stdout " + path("credits.txt") + " --record " +
                path("g.gif") + " --record-from " + std::to_string(kFrom) + " --record-to " +
                std::to_string(kTo) + shots),
            0)
      << err();
  const DecodedGif g = gif("g.gif");
  ASSERT_FALSE(g.frames.empty());
  EXPECT_EQ(g.width, 720);
  EXPECT_EQ(g.height, 400);
  EXPECT_LE(std::llabs(static_cast<int64_t>(g.total_cs() * 10) - static_cast<int64_t>(kTo - kFrom)),
            10);
  for (uint64_t ms : moments) {
    SCOPED_TRACE(ms);
    std::string error;
    const auto shot = pc::read_png(path(shot_name(ms)), &error);
    ASSERT_TRUE(shot.has_value()) << error;
    // The moment is one where the screen stands still around it (else it is a poor choice).
    for (int offset : {-30, 10}) {
      const auto near = pc::read_png(path(shot_name(ms + offset)));
      ASSERT_TRUE(near && same_pixels(*near, *shot)) << "the screen moves near " << ms << " ms";
    }
    EXPECT_TRUE(same_pixels(g.canvas_after(g.frame_at((ms - kFrom) * 1000)), *shot));
  }
}

// bbsintro sets the 80x60 mode at once: from the start the recording holds the first refresh's
// blank 80x25 screen, then the scroll, so the canvas is 720x480 with each picture centred. The
// sound of the same span is the whole run's sound cut to it.
TEST_F(RecordRunTest, BbsintroAcrossItsModeSetWithTheSoundOfTheSameSpan) {
  ASSERT_EQ(
      run("bbsintro --keys '@3000 ' --audio " + path("full.wav") + " --shot 1500:" + path("s.png")),
      0)
      << err();
  ASSERT_EQ(run("bbsintro --keys '@3000 ' --audio " + path("part.wav") + " --record " +
                path("b.gif") + " --record-from 0 --record-to 2000"),
            0)
      << err();
  const DecodedGif g = gif("b.gif");
  ASSERT_EQ(g.width, 720);
  ASSERT_EQ(g.height, 480);
  EXPECT_EQ(g.total_cs(), 200u);
  std::string error;
  const auto shot = pc::read_png(path("s.png"), &error);
  ASSERT_TRUE(shot.has_value()) << error;
  // The scroll moves at every refresh, so the frame on show at 1.5 s is the shot's or the one
  // just before it; the 80x60 picture stands centred with black beside it.
  const auto at = [&](uint64_t ms) {
    return record_test::crop(g.canvas_after(g.frame_at(ms * 1000)), 40, 0, 640, 480);
  };
  EXPECT_TRUE(same_pixels(at(1500), *shot) || same_pixels(at(1485), *shot));
  const auto canvas = g.canvas_after(g.frame_at(1'500'000));
  for (int y = 0; y < 480; y += 7) {
    for (int x : {0, 39, 680, 719})
      EXPECT_EQ(canvas.at(x, y)[0] | canvas.at(x, y)[1] | canvas.at(x, y)[2], 0) << x << "," << y;
  }
  const auto full = wav_samples(dir_ / "full.wav");
  const auto part = wav_samples(dir_ / "part.wav");
  ASSERT_EQ(part.size(), 2 * 44100u);
  ASSERT_GE(full.size(), part.size());
  EXPECT_TRUE(std::equal(part.begin(), part.end(), full.begin()));

  // The same arguments give the same bytes.
  ASSERT_EQ(run("bbsintro --keys '@3000 ' --record " + path("again.gif") + " --record-to 2000"), 0)
      << err();
  EXPECT_EQ(read_file(dir_ / "again.gif"), read_file(dir_ / "b.gif"));
}

TEST_F(RecordRunTest, ScaleTwoDoublesTheCanvas) {
  ASSERT_EQ(
      run("groupintro --keys '@2000 ' --stdout /dev/null --record " + path("g2.gif") +
          " --record-scale 2 --record-from 900 --record-to 1100 --shot 1000:" + path("s.png")),
      0)
      << err();
  const DecodedGif g = gif("g2.gif");
  ASSERT_EQ(g.width, 1440);
  ASSERT_EQ(g.height, 800);
  const auto shot = pc::read_png(path("s.png"));
  ASSERT_TRUE(shot.has_value());
  const auto canvas = g.canvas_after(g.frame_at(100'000));
  bool all_same = true;
  for (int y = 0; y < 800 && all_same; ++y) {
    for (int x = 0; x < 1440 && all_same; ++x)
      all_same = std::memcmp(canvas.at(x, y), shot->at(x / 2, y / 2), 3) == 0;
  }
  EXPECT_TRUE(all_same);
}

TEST_F(RecordRunTest, BadRecordOptionsAndFailedRecordingsAreReported) {
  struct Case {
    std::string arguments;
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"--record " + path("x.png"), 2, "must end in .gif"},
      {"--record " + path("x.gif") + " --record-scale 3", 2, "--record-scale wants 1 or 2"},
      {"--record " + path("x.gif") + " --record-from 1.5", 2, "--record-from wants a whole number"},
      {"--record-to 500", 2, "go with --record"},
      {"--record " + path("x.gif") + " --record-from 500 --record-to 500", 2, "must come after"},
      {"--record " + path("missing/x.gif"), 2, "x.gif: the folder"},  // before the run
      {"--record " + path("x.gif") + " --record-from 60000", 3, "nothing to record"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    EXPECT_EQ(run("groupintro --keys '@1000 ' --stdout /dev/null --max-ms 30000 " + c.arguments),
              c.status);
    EXPECT_THAT(err(), HasSubstr(c.message));
    EXPECT_FALSE(fs::exists(dir_ / "x.gif"));
  }
  // A failed recording leaves the file that was there.
  std::ofstream(dir_ / "keep.gif") << "old";
  EXPECT_EQ(run("groupintro --keys '@1000 ' --stdout /dev/null --record " + path("keep.gif") +
                " --record-from 60000"),
            3);
  EXPECT_EQ(read_file(dir_ / "keep.gif"), "old");
}

}  // namespace
