// SPDX-License-Identifier: GPL-2.0-or-later
// credits_test.cpp: the closing credits: music off, three lines, two fades of DAC entry 1, exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/programs/bbsintro/intro_run.h"

namespace bbsintro_test {
namespace {

// The board's number as its owner keeps it, written as the title line shows it.
std::string expected_title() {
  // The path hangs off the source root, so the working directory doesn't matter. The checks here
  // are EXPECT because ASSERT can't be used in a function that returns a value.
  std::ifstream in(std::filesystem::path(KELVRA_SOURCE_DIR) / "assets/common/board.txt");
  EXPECT_TRUE(in.is_open());
  std::string digits, line;
  while (std::getline(in, line)) {
    for (char c : line) {
      // Only digits are kept, so separators and line breaks in the file have no effect.
      if (c >= '0' && c <= '9') digits += c;
    }
  }
  EXPECT_EQ(digits.size(), 10u);
  // EXPECT lets the function run on, and substr would throw on fewer than six digits. The empty
  // result then fails the caller's comparison.
  if (digits.size() != 10) return {};
  // Ten digits split 3, 3 and 4: 0123456789 gives "Cobalt Den 012.345.6789", which is 23
  // characters.
  return "Cobalt Den " + digits.substr(0, 3) + "." + digits.substr(3, 3) + "." + digits.substr(6);
}

const std::string kCoder = "intr0 by: Lanternfox";
const std::string kArtist = "anSee by: O Orvisto";

uint64_t mode3_retrace(uint64_t mode_set_us, uint64_t n) {
  return retrace_us(mode_set_us, n, pc::kRefreshMode3_mHz);
}

std::array<uint8_t, 3> dac(const pc::VideoState& v, int entry) {
  return v.dac[static_cast<size_t>(entry)];
}

// Columns and rows count from 1 and both ends are included. The ASSERT leaves only this helper, at
// the first wrong cell; the calling test goes on.
void expect_attrs(const pc::VideoState& v, int row, int first, int last, uint8_t attr,
                  const std::string& what) {
  for (int c = first; c <= last; ++c) {
    ASSERT_EQ(attr_at(v, c, row), attr) << what << ": column " << c << " of row " << row;
  }
}

// The text must be at most 80 characters: a longer one would wrap the unsigned subtraction and
// make the string constructor throw.
std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

// When the loop ends (a key at the start ends it after frame 79), for the shots of a second run.
uint64_t credits_start() {
  RunOptions options;
  options.keys = "@0x";
  const RunResult run = run_intro(options);
  EXPECT_EQ(run.status, 0);
  // UINT64_MAX if the credits' mode was never set, so callers check for it before doing arithmetic
  // on it.
  return run.mode_set_us(3);
}

TEST(Credits, LinesFadeInOnTheScreenAndStay) {
  // Shot times must be given before a run starts, so a first run measures when the credits begin
  // and a second one takes the pictures.
  const uint64_t start = credits_start();
  ASSERT_NE(start, UINT64_MAX);
  const std::string title = expected_title();
  ASSERT_EQ(title.size(), 23u);

  // DAC entry 1 is (i, i, i) from the end of retrace i to the next, in each fade of 64.
  struct Shot {
    int fade;
    uint8_t level;
  };
  const Shot shots[] = {{1, 0}, {1, 1}, {1, 31}, {1, 63}, {2, 0}, {2, 1}, {2, 40}, {2, 63}};
  RunOptions options;
  options.keys = "@0x";
  for (const Shot& s : shots) {
    // The second fade follows the first without a gap: fade 1 level 63 is retrace 63, fade 2 level
    // 0 is retrace 64, and fade 2 level 40 is retrace 104.
    const uint64_t n = static_cast<uint64_t>(s.fade == 1 ? 0 : 64) + s.level;
    // 7 ms is about half of a 14.3 ms refresh, well away from the repaints at either end.
    options.shots_us.push_back(mode3_retrace(start, n) + 7000);
  }
  const RunResult run = run_intro(options);
  ASSERT_EQ(run.status, 0);
  // The shot times hold only if the second run reaches the credits at the same microsecond as the
  // first.
  ASSERT_EQ(run.mode_set_us(3), start);

  for (size_t i = 0; i < std::size(shots); ++i) {
    const pc::VideoState& v = run.shots[i].video;
    const Shot& s = shots[i];
    SCOPED_TRACE("fade " + std::to_string(s.fade) + " level " + std::to_string(s.level));
    ASSERT_EQ(v.mode, 3);
    EXPECT_EQ(dac(v, 1), (std::array<uint8_t, 3>{s.level, s.level, s.level}));
    EXPECT_EQ(row_text(v, 1), padded(title));
    // Attribute 1 draws with DAC entry 1, so just the cells holding it follow the fade. The first
    // fade covers columns 1-40, enough for the 23 characters of the title.
    if (s.fade == 1) {
      expect_attrs(v, 1, 1, 40, 1, "title fading in");
      expect_attrs(v, 1, 41, 80, 7, "rest of row 1");
      EXPECT_EQ(row_text(v, 2), std::string(80, ' '));
      expect_attrs(v, 2, 1, 80, 7, "row 2 before the coder line");
      EXPECT_EQ(v.cursor_row, 2);
    } else {
      // The title has moved to attribute 15 and no longer depends on entry 1, so taking that entry
      // back to black for the second fade doesn't darken it.
      expect_attrs(v, 1, 1, 40, 15, "title, faded in");
      expect_attrs(v, 1, 41, 80, 1, "rest of row 1");
      EXPECT_EQ(row_text(v, 2), padded(kCoder));
      expect_attrs(v, 2, 1, 80, 1, "coder line fading in");
      EXPECT_EQ(row_text(v, 3), padded(kArtist));
      expect_attrs(v, 3, 1, 80, 7, "artist line, light grey at once");
      EXPECT_EQ(v.cursor_row, 4);
    }
  }

  // The final screen, under the prompt.
  const pc::VideoState& end = run.end_video;
  EXPECT_EQ(end.mode, 3);
  EXPECT_EQ(row_text(end, 1), padded(title));
  EXPECT_EQ(row_text(end, 2), padded(kCoder));
  EXPECT_EQ(row_text(end, 3), padded(kArtist));
  expect_attrs(end, 1, 1, 80, 15, "title");
  expect_attrs(end, 2, 1, 80, 15, "coder line");
  expect_attrs(end, 3, 1, 80, 7, "artist line");
  for (int row = 4; row <= 25; ++row) {
    EXPECT_EQ(row_text(end, row), std::string(80, ' ')) << "row " << row;
    expect_attrs(end, row, 1, 80, 7, "blank rows");
  }
  // The closing blue is 44, not the default 42 that the failed-write test finds, so this also
  // proves that the entry was set again after the fades.
  EXPECT_EQ(dac(end, 1), (std::array<uint8_t, 3>{0, 0, 44}));
  EXPECT_EQ(dac(end, 57), (std::array<uint8_t, 3>{21, 21, 63})) << "only entry 1 is repainted";
  EXPECT_TRUE(end.cursor_visible);
  EXPECT_EQ(end.cursor_col, 1);
  EXPECT_EQ(end.cursor_row, 4);

  // Two fades of 64 refreshes each, then the end.
  EXPECT_GE(run.end_us, mode3_retrace(start, 128));
  // The 1 ms margin is far below one refresh, so a single refresh too many fails here, as one too
  // few fails the line above.
  EXPECT_LT(run.end_us, mode3_retrace(start, 128) + 1000);
}

TEST(Credits, MusicStopsAbruptlyWhenTheCreditsBegin) {
  RunOptions options;
  options.keys = "@0x";
  const RunResult run = run_intro(options);
  const uint64_t start = run.mode_set_us(3);
  ASSERT_NE(start, UINT64_MAX);
  std::vector<std::string> calls;
  for (const Event& e : run.named("music")) {
    calls.push_back(e.fields);
    // The call has already been added, so this is true from the third one on: "options" and
    // "start" belong to the time before the credits and are not timed.
    if (calls.size() > 2) {
      EXPECT_GE(e.t_us, start);
      EXPECT_LT(e.t_us, start + 100) << "fade, stop and release come at once: " << e.fields;
    }
  }
  ASSERT_EQ(calls.size(), 5u);
  const char* order[] = {"options", "start", "fade", "stop", "release"};
  for (size_t i = 0; i < 5; ++i) {
    EXPECT_NE(calls[i].find(order[i]), std::string::npos) << calls[i];
  }
  const auto exits = run.named("exit");
  ASSERT_EQ(exits.size(), 1u);
  EXPECT_EQ(exits[0].fields, "\"status\":0");
}

// Owns a temporary file and its descriptor; both go when the object does, so it has to outlive the
// run that writes to it.
class TempFile {
 public:
  TempFile() {
    char name[] = "/tmp/bbsintro-stdout-XXXXXX";
    // mkstemp fills in the X's in place, so the name must be a writable array and is copied only
    // afterwards. On failure fd_ is -1, which the test checks.
    fd_ = mkstemp(name);
    path_ = name;
  }
  ~TempFile() {
    if (fd_ >= 0) close(fd_);
    unlink(path_.c_str());
  }
  int fd() const { return fd_; }
  // Opens the file anew by its path, so the read starts at the first byte wherever the writing
  // descriptor stands. Binary mode keeps CR LF as it is.
  std::string contents() const {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  int fd_ = -1;
  std::string path_;
};

TEST(Credits, RedirectedOutputTakesTheLinesAndTheFadesStillRun) {
  TempFile out;
  ASSERT_GE(out.fd(), 0);
  RunOptions options;
  options.keys = "@0x";
  options.stdout_fd = out.fd();
  const RunResult run = run_intro(options);
  ASSERT_EQ(run.status, 0);
  // DOS writes each line with its CR LF, byte for byte.
  EXPECT_EQ(out.contents(), expected_title() + "\r\n" + kCoder + "\r\n" + kArtist + "\r\n");

  const pc::VideoState& end = run.end_video;
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(row_text(end, row), std::string(80, ' ')) << "row " << row;
  }
  // The colours match those of the on-screen run although no text arrived: the cells are coloured
  // separately from the writing of the lines.
  expect_attrs(end, 1, 1, 80, 15, "row 1");
  expect_attrs(end, 2, 1, 80, 15, "row 2");
  expect_attrs(end, 3, 1, 80, 7, "row 3");
  EXPECT_EQ(end.cursor_row, 1);
  EXPECT_EQ(end.cursor_col, 1);
  EXPECT_EQ(dac(end, 1), (std::array<uint8_t, 3>{0, 0, 44}));
  const uint64_t start = run.mode_set_us(3);
  EXPECT_GE(run.end_us, mode3_retrace(start, 128));
  EXPECT_LT(run.end_us, mode3_retrace(start, 128) + 1000);
}

TEST(Credits, FailedWriteEndsTheProgramAtOnceWithStatusOne) {
  // Linux lets /dev/full be opened for writing but fails each write with ENOSPC, so the error
  // comes at the first line and not at the open.
  const int full = open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  RunOptions options;
  options.keys = "@0x";
  options.stdout_fd = full;
  const RunResult run = run_intro(options);
  close(full);
  EXPECT_EQ(run.status, 1);
  const uint64_t start = run.mode_set_us(3);
  ASSERT_NE(start, UINT64_MAX);
  EXPECT_LT(run.end_us, start + 1000) << "no fade after the failed title line";
  // Left as it stood: the 80x25 mode, the title's cells coloured, entry 1 still the default blue.
  EXPECT_EQ(run.end_video.mode, 3);
  EXPECT_EQ(dac(run.end_video, 1), (std::array<uint8_t, 3>{0, 0, 42}));
  // Attribute 1 is already in place, which shows that the cells are coloured before the title is
  // written.
  expect_attrs(run.end_video, 1, 1, 40, 1, "title cells");
  EXPECT_EQ(run.named("stdout").size(), 1u) << "only the title line is tried";
}

}  // namespace
}  // namespace bbsintro_test
