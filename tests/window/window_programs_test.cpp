// SPDX-License-Identifier: GPL-2.0-or-later
// The programs in a real window under Xvfb: the picture at moments where it stands still
// against headless-run's PNG of the same moment, at the first size and resized; keys through
// the window system, port 0x60 included; the last picture held until a key; the close button
// ends the run at once with the break status and nothing written; no GL without a GPU unless
// asked for, and then the same picture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/picture/png.h"
#include "tests/unit/capture/gif_reader.h"
#include "tests/window/x_session.h"

namespace kelvra_window_test {
namespace {

// headless-run with these arguments. It must run through: the program's own status (0) and
// nothing said, or 125 where the keys run out before the program ends (a shot allows that).
void headless_run(const std::string& args, const std::filesystem::path& dir) {
  const auto err = dir / ("headless-stderr-" + std::to_string(::getpid()) + ".txt");
  const int status =
      run_shell(bin_dir() + "/headless-run " + args + " >/dev/null 2>" + shell_quote(err.string()));
  const std::string complaint = read_file(err);
  std::filesystem::remove(err);
  if (status != 125 && (status != 0 || !complaint.empty())) {
    ADD_FAILURE() << "headless-run " << args << ": status " << status << ", " << complaint;
  }
}

// headless-run's picture at the end of a run with these keys (and its standard output).
pc::RgbImage headless_end(const std::string& program, const std::string& keys,
                          const std::filesystem::path& dir, bool redirect,
                          std::string* out = nullptr) {
  const auto png = dir / ("headless-" + program + ".png");
  const auto txt = dir / ("headless-" + program + ".txt");
  headless_run(program + " --keys " + shell_quote(keys) + " --shot-end " +
                   shell_quote(png.string()) +
                   (redirect ? " --stdout " + shell_quote(txt.string()) : std::string()),
               dir);
  if (out != nullptr) *out = read_file(txt);
  return pc::read_png(png.string()).value_or(pc::RgbImage{});
}

// headless-run's picture at virtual time ms.
pc::RgbImage headless_at(const std::string& program, const std::string& keys, int ms,
                         const std::filesystem::path& dir) {
  const auto png = dir / ("headless-" + program + "-" + std::to_string(ms) + ".png");
  headless_run(program + " --keys " + shell_quote(keys) + " --shot " + std::to_string(ms) + ":" +
                   shell_quote(png.string()) + " --stdout /dev/null",
               dir);
  return pc::read_png(png.string()).value_or(pc::RgbImage{});
}

// headless-run's recording, into file gif, of the first ms of a run that no key ends early.
std::optional<record_test::DecodedGif> headless_recording(const std::string& program, int ms,
                                                          const std::filesystem::path& gif,
                                                          std::string& error) {
  headless_run(program + " --keys @60000x --stdout /dev/null --record " +
                   shell_quote(gif.string()) + " --record-to " + std::to_string(ms),
               gif.parent_path());
  return record_test::read_gif_file(gif.string(), &error);
}

// The pictures of a recording (every refresh, identical ones merged) sampled on a grid of the
// picture, for telling which of them a window shows. A sample counts only where the picture is
// flat around it, so that any enlargement shows that very colour there.
class RecordedPictures {
 public:
  // The picture is the recording's canvas, or the part of it of width x height at left, top
  // (a recording that has changed mode keeps the largest canvas, its pictures centred on it).
  explicit RecordedPictures(const record_test::DecodedGif& gif, int left = 0, int top = 0,
                            int width = 0, int height = 0)
      : left_(left),
        top_(top),
        width_(width > 0 ? width : gif.width),
        height_(height > 0 ? height : gif.height) {
    for (int y = top_ + 2; y + 2 < top_ + height_; y += 7) {
      for (int x = left_ + 2; x + 2 < left_ + width_; x += 11) points_.push_back({x, y});
    }
    pc::RgbImage canvas = gif.black_canvas();
    for (size_t f = 0; f < gif.frames.size(); ++f) {
      gif.draw(f, canvas);
      std::vector<int> samples;
      for (const auto& [x, y] : points_) samples.push_back(flat_colour(canvas, x, y));
      if (samples_.empty() || samples != samples_.back()) samples_.push_back(std::move(samples));
    }
  }
  size_t size() const { return samples_.size(); }
  // The first picture from `from` on (a few at most ahead, since shots follow closely on
  // each other) that the shot shows, or one on the way from it to the next two: the window
  // shows the machine at its own moments, which may fall between two refreshes of a fade, and
  // may be caught between sending two parts of a picture. Nothing when it shows none.
  // Points of the shot inside `hidden` (covered by another window) are not looked at.
  std::optional<size_t> find(const pc::RgbImage& shot, size_t from, size_t ahead = kAhead,
                             const pc::RgbImage* hidden_mask = nullptr) const {
    const std::vector<int> seen = sample(shot, hidden_mask);
    for (size_t f = from; f < std::min(from + ahead, samples_.size()); ++f) {
      if (shows(seen, f, std::min(f + 3, samples_.size()))) return f;
    }
    return std::nullopt;
  }
  // Whether picture f is mostly light (each channel at least half up), as in the white flash.
  bool mostly_light(size_t f) const {
    size_t n = 0;
    for (int c : samples_[f]) n += c >= 0 && (c & 0x808080) == 0x808080;
    return n * 2 > samples_[f].size();
  }

 private:
  static int flat_colour(const pc::RgbImage& p, int x, int y) {
    const uint8_t* c = p.at(x, y);
    for (int dy = -2; dy <= 2; ++dy) {
      for (int dx = -2; dx <= 2; ++dx) {
        if (std::memcmp(p.at(x + dx, y + dy), c, 3) != 0) return -1;
      }
    }
    return c[0] << 16 | c[1] << 8 | c[2];
  }
  // The window's pixel at each point, through the 4:3 rectangle; -1 where the mask is lit.
  std::vector<int> sample(const pc::RgbImage& shot, const pc::RgbImage* hidden_mask) const {
    int w = shot.width, h = shot.width * 3 / 4;
    if (h > shot.height) {
      h = shot.height;
      w = shot.height * 4 / 3;
    }
    const int x0 = (shot.width - w) / 2, y0 = (shot.height - h) / 2;
    std::vector<int> out;
    for (const auto& [x, y] : points_) {
      const int sx = x0 + static_cast<int>((x - left_ + 0.5) * w / width_);
      const int sy = y0 + static_cast<int>((y - top_ + 0.5) * h / height_);
      const uint8_t* c = shot.at(sx, sy);
      out.push_back(hidden_mask != nullptr && hidden_mask->at(sx, sy)[0] != 0
                        ? -1
                        : c[0] << 16 | c[1] << 8 | c[2]);
    }
    return out;
  }
  // Each channel of the window's pixel within those of pictures [first, end), at the points
  // where all of them are flat (two steps of rounding either side).
  bool shows(const std::vector<int>& seen, size_t first, size_t end) const {
    for (size_t i = 0; i < seen.size(); ++i) {
      if (seen[i] < 0) continue;
      bool flat = true;
      for (size_t f = first; f < end; ++f) flat = flat && samples_[f][i] >= 0;
      if (!flat) continue;
      for (int shift : {0, 8, 16}) {
        int lo = 255, hi = 0;
        for (size_t f = first; f < end; ++f) {
          lo = std::min(lo, (samples_[f][i] >> shift) & 0xFF);
          hi = std::max(hi, (samples_[f][i] >> shift) & 0xFF);
        }
        const int v = (seen[i] >> shift) & 0xFF;
        if (v + 2 < lo || v > hi + 2) return false;
      }
    }
    return true;
  }

  static constexpr size_t kAhead = 12;
  int left_, top_, width_, height_;
  std::vector<std::pair<int, int>> points_;
  std::vector<std::vector<int>> samples_;
};

class InWindow : public testing::Test {
 protected:
  void SetUp() override {
    // The build found Xvfb and xdotool: one that cannot start is a fault of this machine.
    server_ = XServer::start();
    ASSERT_TRUE(server_) << "Xvfb could not start a server";
    for (const char* program : {"appterm", "groupintro", "bbsintro", "headless-run"})
      ASSERT_TRUE(std::filesystem::exists(bin_dir() + "/" + program)) << program << " is not built";
  }
  // Waits until the window shows picture (rows [first, last) of it); the last difference otherwise.
  static std::string wait_for_picture(const WindowProgram& p, const pc::RgbImage& picture,
                                      int first = 0, int last = -1,
                                      Millis timeout = Millis(30000)) {
    std::string why = "no window picture";
    pc::RgbImage last_shot;
    if (p.wait_for(
            [&](const pc::RgbImage& shot) {
              why = compare_with_picture(shot, picture, first, last);
              last_shot = shot;
              return why.empty();
            },
            timeout)) {
      return "";
    }
    // Kept for a look: the window as last seen and the picture it was held against.
    const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
    const std::string base = std::filesystem::temp_directory_path() / ("kelvra-window-" + name);
    if (last_shot.width > 0) pc::write_png(base + "-window.png", last_shot);
    pc::write_png(base + "-expected.png", picture);
    return why + " (see " + base + "-*.png)";
  }

  std::unique_ptr<XServer> server_;
};

TEST_F(InWindow, GroupintroTaglineAndLastPictureAsHeadlessAtAnySize) {
  WindowProgram p(*server_, "groupintro", "credits.txt");
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  // While the tagline runs (it bounces on row 25), the picture above it stands still.
  const pc::RgbImage tagline = headless_at("groupintro", "@60000x", 20000, p.dir());
  ASSERT_GT(tagline.width, 0);
  EXPECT_EQ(wait_for_picture(p, tagline, 0, 24 * 16), "");
  ASSERT_EQ(p.xdotool("key x"), "");
  std::string credits;
  const pc::RgbImage end = headless_end("groupintro", "@20000x", p.dir(), true, &credits);
  EXPECT_EQ(wait_for_picture(p, end), "");
  // The program is over but its last picture stays, at any window shape, until a key.
  ASSERT_TRUE(p.wait_title_ending("(ended: a key closes)")) << p.title();
  EXPECT_FALSE(p.status().has_value());
  EXPECT_EQ(read_file(p.dir() / "credits.txt"), credits);
  EXPECT_EQ(credits.substr(0, 8), "zorb-tro");
  for (const auto& [w, h] : {std::pair{1200, 600}, std::pair{500, 700}, std::pair{1280, 960}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    p.resize(w, h);
    EXPECT_EQ(wait_for_picture(p, end, 0, -1, Millis(10000)), "");
  }
  EXPECT_FALSE(p.status().has_value());
  ASSERT_EQ(p.xdotool("key space"), "");
  EXPECT_EQ(p.wait_exit(), 0) << read_file(p.dir() / "stderr.txt");
}

// Every picture the window shows while groupintro's slides fade in and out, through the white
// flash and into the tagline, is one that the machine showed at a refresh, in order, in a
// window of an odd shape; the fades' steps and the flash are among them.
TEST_F(InWindow, GroupintroFadesAndTheWhiteFlashAsRecordedHeadless) {
  // The recording first: made while the window's program runs, it would let the program get as
  // far ahead of the first look at the window as a loaded machine takes to make it.
  const auto gif_path = std::filesystem::temp_directory_path() /
                        ("kelvra-window-fades-" + std::to_string(::getpid()) + ".gif");
  std::string error;
  const auto gif = headless_recording("groupintro", 9000, gif_path, error);
  std::filesystem::remove(gif_path);
  ASSERT_TRUE(gif.has_value()) << error;
  const RecordedPictures pictures(*gif);
  WindowProgram p(*server_, "groupintro", "credits.txt");
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  // An odd shape, before the first slide comes up (the screen is blank while it fades to black).
  p.resize(1001, 700);
  // From the first of the early pictures that the window shows on (before it, the window's own
  // cursor blink may differ from the recording's).
  size_t at = 0, seen = 0, light = 0;
  ASSERT_TRUE(p.wait_for(
      [&](const pc::RgbImage& shot) {
        const std::optional<size_t> f = pictures.find(shot, 0);
        at = f.value_or(0);
        return f.has_value();
      },
      Millis(10000)))
      << "the window never shows one of the first recorded pictures";
  const auto started = std::chrono::steady_clock::now();
  for (auto now = started; now - started < Millis(7000); now = std::chrono::steady_clock::now()) {
    const pc::RgbImage shot = p.shot();
    const std::optional<size_t> f = pictures.find(shot, at);
    if (!f) {
      const std::string base = std::filesystem::temp_directory_path() / "kelvra-window-fades";
      pc::write_png(base + "-window.png", shot);
      FAIL()
          << "the window shows no recorded picture from " << at << " of " << pictures.size()
          << " on, "
          << std::chrono::duration_cast<Millis>(std::chrono::steady_clock::now() - started).count()
          << " ms after the start (see " << base << "-window.png)";
    }
    seen += *f != at;
    light += pictures.mostly_light(*f);
    at = *f;
  }
  EXPECT_GT(seen, 25u);  // pictures in the fades, not only the standing ones
  EXPECT_GT(light, 0u);  // the flash
}

TEST_F(InWindow, BbsintroSeesTheKeyOnPort60AndEndsOnItsCreditsScreen) {
  WindowProgram p(*server_, "bbsintro", "");  // standard output a terminal: credits on the screen
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  // The loop runs: the picture window of the 80x60 mode fills in.
  ASSERT_TRUE(p.wait_for([](const pc::RgbImage& shot) {
    int lit = 0;
    for (int y = shot.height / 4; y < shot.height * 3 / 4; y += 7) {
      for (int x = 0; x < shot.width; x += 7)
        lit += (shot.at(x, y)[0] | shot.at(x, y)[1] | shot.at(x, y)[2]) != 0;
    }
    return lit > 200;
  })) << read_file(p.dir() / "stderr.txt");
  EXPECT_FALSE(p.status().has_value());
  // bbsintro reads the key port once a frame: the key is held down until the credits come.
  ASSERT_EQ(p.xdotool("keydown space"), "");
  const pc::RgbImage end = headless_end("bbsintro", "x", p.dir(), false);
  ASSERT_GT(end.width, 0);
  EXPECT_EQ(wait_for_picture(p, end), "");
  ASSERT_EQ(p.xdotool("keyup space"), "");
  ASSERT_TRUE(p.wait_title_ending("(ended: a key closes)")) << p.title();
  EXPECT_FALSE(p.status().has_value());
  ASSERT_EQ(p.xdotool("key Return"), "");
  EXPECT_EQ(p.wait_exit(), 0) << read_file(p.dir() / "stderr.txt");
}

// bbsintro's scroll, moved by the X server where it can, shows the recorded pictures: in the
// open, while another window covers part of it (a move cannot take the covered pixels), and
// once it is uncovered again.
TEST_F(InWindow, BbsintroScrollsAsRecordedHeadlessCoveredAndUncovered) {
  WindowProgram p(*server_, "bbsintro", "credits.txt");
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  std::string error;
  const auto gif = headless_recording("bbsintro", 16000, p.dir() / "scroll.gif", error);
  ASSERT_TRUE(gif.has_value()) << error;
  // The 80x60 mode's 640x480 on the canvas of the 80x25 mode's 720x400 that came first.
  ASSERT_EQ(gif->width, 720);
  const RecordedPictures pictures(*gif, 40, 0, 640, 480);
  // Over the middle of the scrolling picture, at a size no text row divides.
  constexpr int kX = 301, kY = 253, kW = 357, kH = 205;
  const pc::RgbImage first = p.shot();
  ASSERT_GT(first.width, kX + kW);
  pc::RgbImage mask{first.width, first.height, std::vector<uint8_t>(first.pixels.size(), 0)};
  for (int y = kY - 1; y < kY + kH + 1; ++y) {
    for (int x = kX - 1; x < kX + kW + 1; ++x)
      mask.pixels[(static_cast<size_t>(y) * mask.width + x) * 3] = 1;
  }
  // Every shot for two seconds.
  auto shows_recorded = [&](const char* phase, const pc::RgbImage* hidden) {
    size_t shots = 0;
    for (const auto start = std::chrono::steady_clock::now();
         std::chrono::steady_clock::now() - start < Millis(2000);) {
      const pc::RgbImage shot = p.shot();
      ++shots;
      if (!pictures.find(shot, 0, pictures.size(), hidden)) {
        const std::string base = std::filesystem::temp_directory_path() / "kelvra-window-scroll";
        pc::write_png(base + "-window.png", shot);
        ADD_FAILURE() << phase << ": the window shows no recorded picture (see " << base
                      << "-window.png)";
        return;
      }
    }
    EXPECT_GT(shots, 5u) << phase;
  };
  shows_recorded("in the open", nullptr);
  {
    CoveringWindow cover(*server_, p, kX, kY, kW, kH);
    // Past the first move that takes covered pixels, which is repaired at once.
    EXPECT_TRUE(p.wait_for([&](const pc::RgbImage& shot) {
      return pictures.find(shot, 0, pictures.size(), &mask).has_value();
    }));
    shows_recorded("covered", &mask);
  }
  // Uncovered, the window is drawn whole again.
  EXPECT_TRUE(p.wait_for([&](const pc::RgbImage& shot) {
    return pictures.find(shot, 0, pictures.size()).has_value();
  }));
  shows_recorded("uncovered", nullptr);
  EXPECT_FALSE(p.status().has_value());
}

TEST_F(InWindow, AnArtistsApplicationTypedIntoTheWindowWritesTheHeadlessFile) {
  // The fields in the order the script asks for them; one with a letter typed through the
  // layout's text (a-umlaut, CP437 0x84) and one with a character that needs Shift.
  const std::vector<std::string> answers = {"Lynx",
                                            "M\xC3\xA4ra Olsen",
                                            "19",
                                            "lynx@example.org",
                                            "12 Harbour Road",
                                            "555-0101",
                                            "555-0102",
                                            "7",
                                            "ansi",
                                            "40",
                                            "2 days",
                                            "i draw",
                                            "every night",
                                            "packs",
                                            "home"};
  std::string script = "<Down><Down><Enter>";
  for (const std::string& a : answers) {
    for (char c : a) script += c == '@' ? std::string("\\@") : std::string(1, c);
    script += "<Enter>";
  }
  WindowProgram p(*server_, "appterm", "out.txt");
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  // The main menu waits for a key: the picture stands still.
  const pc::RgbImage menu = headless_at("appterm", "@60000<Enter>", 3600, p.dir());
  ASSERT_EQ(wait_for_picture(p, menu), "");
  ASSERT_EQ(p.xdotool("key Down Down Return"), "");
  for (const std::string& a : answers) {
    ASSERT_EQ(p.xdotool("type --delay 20 " + shell_quote(a)), "");
    ASSERT_EQ(p.xdotool("key Return"), "");
  }
  // The whole application plays out in real time, then the farewell picture stays.
  ASSERT_TRUE(p.wait_title_ending("(ended: a key closes)", Millis(180000)))
      << p.title() << " " << read_file(p.dir() / "stderr.txt");
  const auto headless_dir = p.dir() / "headless";
  std::filesystem::create_directory(headless_dir);
  headless_run(
      "appterm --cwd " + shell_quote(headless_dir.string()) + " --keys " + shell_quote(script),
      headless_dir);
  const std::string expected = read_file(headless_dir / "ARTIST.APP");
  ASSERT_NE(expected.find("-- Why Does Lynx Want In Kelvra??"), std::string::npos);
  EXPECT_EQ(read_file(p.dir() / "ARTIST.APP"), expected);
  EXPECT_NE(expected.find("M\x84ra Olsen"), std::string::npos);
  ASSERT_EQ(p.xdotool("key Escape"), "");
  EXPECT_EQ(p.wait_exit(), 0) << read_file(p.dir() / "stderr.txt");
}

// Xvfb has no direct rendering, so GL could only be the software rasterizer: the window draws
// on its plain surface, and no GL library is even loaded into the process.
TEST_F(InWindow, WithoutAGpuTheWindowSurfaceIsDrawnAndNoGlLoaded) {
  WindowProgram p(*server_, "groupintro", "credits.txt");
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  const std::string maps = read_file("/proc/" + std::to_string(p.pid()) + "/maps");
  ASSERT_NE(maps.find("libSDL2"), std::string::npos);  // the program's own process, SDL in it
  for (const char* gl : {"libGL.so", "libGLX", "libEGL", "_dri.so", "libLLVM"}) {
    EXPECT_EQ(maps.find(gl), std::string::npos) << gl;
  }
}

// KELVRA_WINDOW_GL=1 takes GL even on the software rasterizer: the same picture comes through
// a texture of the window's size.
TEST_F(InWindow, TheGlPathWhenAskedForShowsTheSamePicture) {
  WindowProgram p(*server_, "groupintro", "credits.txt", {"KELVRA_WINDOW_GL=1"});
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  const pc::RgbImage tagline = headless_at("groupintro", "@60000x", 20000, p.dir());
  EXPECT_EQ(wait_for_picture(p, tagline, 0, 24 * 16), "");
  p.resize(1001, 700);
  EXPECT_EQ(wait_for_picture(p, tagline, 0, 24 * 16, Millis(10000)), "");
  EXPECT_NE(read_file("/proc/" + std::to_string(p.pid()) + "/maps").find("libGL"),
            std::string::npos);
}

TEST_F(InWindow, ClosingTheWindowEndsTheRunAtOnceLikeTheBreakKey) {
  WindowProgram p(*server_, "bbsintro", "credits.txt");
  ASSERT_NE(p.wait_window(), 0u);
  ASSERT_TRUE(p.wait_for([](const pc::RgbImage& shot) {
    return (shot.at(shot.width / 2, shot.height / 2)[0] |
            shot.at(shot.width / 2, shot.height / 2)[2]) != 0 ||
           (shot.at(shot.width / 3, shot.height / 2)[0] |
            shot.at(shot.width / 3, shot.height / 2)[2]) != 0;
  }));
  p.close();
  EXPECT_EQ(p.wait_exit(Millis(10000)), 130);
  EXPECT_EQ(read_file(p.dir() / "credits.txt"), "");  // the credits never came
}

}  // namespace
}  // namespace kelvra_window_test
