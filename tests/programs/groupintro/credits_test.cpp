// SPDX-License-Identifier: GPL-2.0-or-later
// credits_test.cpp: the two credit lines through standard output, on the screen and redirected.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "tests/programs/groupintro/intro_run.h"

namespace groupintro_test {
namespace {

const std::string kLine1 = "zorb-tro coded by grey marshal";
const std::string kLine2 = "ansis by amber sickle";

void expect_every_cell_attr(const pc::VideoState& v, uint8_t attr) {
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(attr_at(v, col, row), attr) << col << "," << row;
  }
}

constexpr uint64_t kKeyInTagline_us = 6'000'000;

TEST(Credits, OnTheScreenTheLinesKeepTheColoursTheTaglineLeftAndTheCursorEndsBelowThem) {
  // The tagline's first frame leaves 11 on 2 as the current colours, and the last clear fills
  // the screen with them. A key waiting before the tagline ends it before it draws anything, so
  // the start colours carry on to the end.
  struct Case {
    uint64_t key_us;
    uint8_t attr;
  };
  const Case cases[] = {{kKeyInTagline_us, 0x2B}, {0, 0x07}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "key at " << c.key_us << " us");
    // Written while the palette is black (when the 14th fade begins), shown by that fade.
    const uint64_t written_us = fade_start_us(13, tagline_us_for_key(c.key_us));
    RunOptions options;
    options.keys = keys_at(c.key_us);
    options.shots_us = {written_us + 1};  // taken in the wait of the fade's first frame
    const RunResult run = run_intro(options);
    ASSERT_EQ(run.status, 0);
    const auto out = run.named("stdout");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].t_us, written_us);
    ASSERT_EQ(run.shots.size(), 1u);
    EXPECT_EQ(run.shots[0].video.dac[63], (std::array<uint8_t, 3>{1, 1, 1}))
        << "one step up from black";
    EXPECT_EQ(row_text(run.shots[0].video, 1, 1, 30), kLine1);

    const pc::VideoState& v = run.end_video;
    EXPECT_EQ(row_text(v, 1), kLine1 + std::string(80 - kLine1.size(), ' '));
    EXPECT_EQ(row_text(v, 2), kLine2 + std::string(80 - kLine2.size(), ' '));
    for (int row = 3; row <= 25; ++row) EXPECT_EQ(row_text(v, row), std::string(80, ' ')) << row;
    expect_every_cell_attr(v, c.attr);
    EXPECT_EQ(v.cursor_col, 1);
    EXPECT_EQ(v.cursor_row, 3);
    EXPECT_TRUE(v.cursor_visible);
    EXPECT_EQ(v.dac[7], (std::array<uint8_t, 3>{42, 42, 42}));
  }
}

TEST(Credits, RedirectedTheLinesGoToTheFileAndTheScreenEndsClearedInTheGreenBand) {
  char path[] = "/tmp/groupintro-credits-XXXXXX";
  const int fd = mkstemp(path);
  ASSERT_GE(fd, 0);
  RunOptions options;
  options.keys = keys_at(kKeyInTagline_us);
  options.stdout_fd = fd;
  const RunResult run = run_intro(options);
  std::string bytes;
  lseek(fd, 0, SEEK_SET);
  char buffer[256];
  for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;)
    bytes.append(buffer, static_cast<size_t>(n));
  close(fd);
  unlink(path);

  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(bytes, kLine1 + "\r\n" + kLine2 + "\r\n");
  const pc::VideoState& v = run.end_video;
  for (int row = 1; row <= 25; ++row) EXPECT_EQ(row_text(v, row), std::string(80, ' ')) << row;
  expect_every_cell_attr(v, 0x2B);
  EXPECT_EQ(v.cursor_col, 1);
  EXPECT_EQ(v.cursor_row, 1);
}

}  // namespace
}  // namespace groupintro_test
