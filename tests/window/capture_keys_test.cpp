// SPDX-License-Identifier: GPL-2.0-or-later
// tests/window/capture_keys_test.cpp: the capture keys in bbsintro's window under Xvfb: a picture,
// a video with its sound and an OPL log written, and the program never seeing the keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/picture/png.h"
#include "tests/support/media_probe.h"
#include "tests/window/x_session.h"

namespace {

using namespace kelvra_window_test;
namespace fs = std::filesystem;

// Polls the program's standard error until it holds text; false at the timeout.
bool wait_for_message(const WindowProgram& p, const std::string& text,
                      Millis timeout = Millis(30000)) {
  const auto give_up = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < give_up) {
    if (read_file(p.dir() / "stderr.txt").find(text) != std::string::npos) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

// How many sampled pixels of the picture window (rows 6-55 of bbsintro's 80x60 screen) are lit:
// many while the loop scrolls its picture, none on the credits screen.
int lit_in_picture_window(const pc::RgbImage& shot) {
  int lit = 0;
  for (int y = shot.height / 4; y < shot.height * 3 / 4; y += 7) {
    for (int x = 0; x < shot.width; x += 7)
      lit += (shot.at(x, y)[0] | shot.at(x, y)[1] | shot.at(x, y)[2]) != 0;
  }
  return lit;
}

TEST(CaptureKeysInWindow, SaveAPictureAVideoAndAnOplLogAndNeverReachTheProgram) {
  const auto server = XServer::start();
  if (!server) GTEST_SKIP() << "no Xvfb (or no xdotool) here";
  if (!fs::exists(bin_dir() + "/bbsintro")) GTEST_SKIP() << "bbsintro is not built";
  WindowProgram p(*server, "bbsintro", "credits.txt", {"KELVRA_CAPTURE_DIR=grabs"});
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  ASSERT_TRUE(p.wait_for([](const pc::RgbImage& s) { return lit_in_picture_window(s) > 200; }))
      << read_file(p.dir() / "stderr.txt");

  // Two pictures (the second does not overwrite the first), then a video and a log at once.
  ASSERT_EQ(p.xdotool("key ctrl+F5"), "");
  ASSERT_TRUE(wait_for_message(p, "picture saved to grabs/bbsintro-0001.png"));
  ASSERT_EQ(p.xdotool("key ctrl+F5"), "");
  ASSERT_TRUE(wait_for_message(p, "picture saved to grabs/bbsintro-0002.png"));
  ASSERT_EQ(p.xdotool("key ctrl+F6 key ctrl+F7"), "");
  ASSERT_TRUE(wait_for_message(p, "recording a video to grabs/bbsintro-0001.mkv"));
  ASSERT_TRUE(wait_for_message(p, "logging the FM chip to grabs/bbsintro-0001.vgm"));
  // Some of the tune and of the scroll: 40 different pictures seen in the window.
  int changes = 0;
  pc::RgbImage before;
  ASSERT_TRUE(p.wait_for([&](const pc::RgbImage& s) {
    if (s.pixels != before.pixels) ++changes;
    before = s;
    return changes >= 40;
  }));
  ASSERT_EQ(p.xdotool("key ctrl+F6 key ctrl+F7"), "");
  ASSERT_TRUE(wait_for_message(p, "video saved to grabs/bbsintro-0001.mkv"))
      << read_file(p.dir() / "stderr.txt");
  ASSERT_TRUE(wait_for_message(p, "FM log saved to grabs/bbsintro-0001.vgm"));

  const fs::path grabs = p.dir() / "grabs";
  for (const char* name : {"bbsintro-0001.png", "bbsintro-0002.png"}) {
    const auto picture = pc::read_png((grabs / name).string());
    ASSERT_TRUE(picture.has_value()) << name;
    EXPECT_EQ(picture->width, 640);  // the picture's own size
    EXPECT_EQ(picture->height, 480);
  }
  const auto video = test_support::probe_stream(grabs / "bbsintro-0001.mkv", "v");
  EXPECT_EQ(video.at("width"), "640");
  EXPECT_EQ(video.at("display_aspect_ratio"), "4:3");
  EXPECT_EQ(test_support::probe_stream(grabs / "bbsintro-0001.mkv", "a").at("codec_name"), "flac");
  // A picture for (nearly) every refresh of the 80x60 mode, at 59.94 Hz.
  const auto times = test_support::picture_times(grabs / "bbsintro-0001.mkv");
  ASSERT_GT(times.size(), 10u);
  EXPECT_GT(times.back(), 0.5);
  EXPECT_GT(static_cast<double>(times.size()), 0.8 * times.back() * 59.94);
  // The sound of the same span, as the device took it: its buffers come at their own pace (SDL's
  // dummy driver runs a little ahead of the clock, a busy machine behind it).
  const double sound_s =
      static_cast<double>(test_support::decode_sound(grabs / "bbsintro-0001.mkv").size()) / 44100;
  EXPECT_GT(sound_s, 0.8 * times.back());
  EXPECT_LT(sound_s, 1.2 * times.back() + 0.05);
  const std::string vgm = read_file(grabs / "bbsintro-0001.vgm");
  ASSERT_GT(vgm.size(), 0x80u);
  EXPECT_EQ(vgm.compare(0, 4, "Vgm "), 0);
  EXPECT_GT(std::count(vgm.begin() + 0x80, vgm.end(), '\x5A'), 20);

  // Not one of those keys reached bbsintro, Ctrl included: a key would end its loop at the next
  // bottom view, within one sweep of 157 refreshes (2.6 s). It is still scrolling after more.
  EXPECT_FALSE(p.wait_for([](const pc::RgbImage& s) { return lit_in_picture_window(s) < 50; },
                          Millis(3500)));
  EXPECT_FALSE(p.status().has_value());
  // A key of the program's own ends it as usual (held: bbsintro looks at the port once a frame).
  ASSERT_EQ(p.xdotool("keydown space"), "");
  EXPECT_TRUE(p.wait_title_ending("(ended: a key closes)")) << p.title();
  ASSERT_EQ(p.xdotool("keyup space"), "");
  ASSERT_EQ(p.xdotool("key Return"), "");
  EXPECT_EQ(p.wait_exit(), 0) << read_file(p.dir() / "stderr.txt");
}

}  // namespace
