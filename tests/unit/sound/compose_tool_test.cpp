// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sound/compose_tool_test.cpp: hsc-compose as the build runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

namespace fs = std::filesystem;

// A missing file reads as an empty string, so a comparison with expected contents fails instead of
// stopping the test.
std::string read(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so a tool started next sees the whole text.
void write(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// Runs the tool through the shell and returns its exit status, or -1 when the command did not end
// by exiting. The error file is rewritten by each run, so it holds only the last run's messages.
// The arguments go in unquoted, so a path with spaces would be split.
int run(const std::string& args, const fs::path& err) {
  const std::string command =
      std::string(KELVRA_BIN_DIR) + "/hsc-compose " + args + " 2> " + err.string();
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Gives each test a fresh folder, named by process id so that parallel processes do not meet.
// TearDown removes it even when an ASSERT ends the test early.
class ComposeTool : public testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("hsc-compose-test-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

const char* kGood =
    "instrument 0 bass\n"
    "  modulator 01 14 F5 76 00\n"
    "  carrier   01 00 F5 56 00\n"
    "pattern 0 a\n"
    "00 A-2 . . . . . . . .\n"
    "order a\n";

TEST_F(ComposeTool, ABrokenScoreNamesItsPositionAndKeepsTheOldModule) {
  write(dir_ / "song.score", kGood);
  ASSERT_EQ(
      run((dir_ / "song.score").string() + " -o " + (dir_ / "song.hsc").string(), dir_ / "err"), 0);
  const std::string good = read(dir_ / "song.hsc");
  // 1587 bytes of instruments and order list, then one pattern of 64 rows * 9 channels * 2 bytes =
  // 1152. Rows that the score leaves out are still stored.
  EXPECT_EQ(good.size(), 1587u + 1152);

  // The replacement has the same length, so only the note at 5:4 is wrong and the position in the
  // message can be checked exactly.
  write(dir_ / "song.score", std::string(kGood).replace(std::string(kGood).find("A-2"), 3, "X-2"));
  EXPECT_EQ(
      run((dir_ / "song.score").string() + " -o " + (dir_ / "song.hsc").string(), dir_ / "err"), 2);
  // rfind with position 0 matches only at the start, so the message has to begin with the path and
  // the position.
  EXPECT_EQ(read(dir_ / "err").rfind((dir_ / "song.score").string() + ":5:4: expected a note", 0),
            0u)
      << read(dir_ / "err");
  // The failed run had the same output path, so this shows that the old module is not overwritten
  // or cut short.
  EXPECT_EQ(read(dir_ / "song.hsc"), good);
}

TEST_F(ComposeTool, RefusesModulesAndArgumentsItCannotPlay) {
  write(dir_ / "song.score", kGood);
  ASSERT_EQ(
      run((dir_ / "song.score").string() + " -o " + (dir_ / "song.hsc").string(), dir_ / "err"), 0);
  std::string module = read(dir_ / "song.hsc");
  module[1536] = 100;  // the first order entry: the player reads it as the end mark
  write(dir_ / "bad.hsc", module);
  const std::string wav = (dir_ / "bad.wav").string();
  EXPECT_EQ(run((dir_ / "bad.hsc").string() + " --wav " + wav, dir_ / "err"), 2);
  EXPECT_EQ(read(dir_ / "err").rfind((dir_ / "bad.hsc").string() + ": byte 1536: order entry 0", 0),
            0u)
      << read(dir_ / "err");
  // The refusal has to come before the output is created, or an unusable wave file would stay
  // behind.
  EXPECT_FALSE(fs::exists(wav));
  struct Case {
    std::string args;
    std::string message;
  };
  // /dev/zero has no end, so the tool must stop reading at a limit of its own. The last case has a
  // good score, which leaves the nan as the only reason to refuse.
  for (const Case& c : {Case{"/dev/zero --wav " + wav, "/dev/zero: is longer than"},
                        Case{dir_.string() + " --wav " + wav, ": is a folder"},
                        Case{(dir_ / "song.score").string() + " --wav " + wav + " --seconds nan",
                             "Usage: hsc-compose"}}) {
    EXPECT_EQ(run(c.args, dir_ / "err"), 2) << c.args;
    EXPECT_NE(read(dir_ / "err").find(c.message), std::string::npos) << read(dir_ / "err");
    EXPECT_FALSE(fs::exists(wav)) << c.args;
  }
}

TEST_F(ComposeTool, RendersAWaveFileToListenTo) {
  write(dir_ / "song.score", kGood);
  ASSERT_EQ(run((dir_ / "song.score").string() + " --wav " + (dir_ / "song.wav").string() +
                    " --seconds 1.5",
                dir_ / "err"),
            0);
  const std::string wav = read(dir_ / "song.wav");
  // A 44-byte header and 16-bit samples: 1.5 s * 44100 = 66150 samples of two bytes.
  ASSERT_EQ(wav.size(), 44u + 2 * 66150);
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  // At least one sample byte is not zero; a silent file of the right size would fail here.
  EXPECT_NE(wav.substr(44).find_first_not_of('\0'), std::string::npos);
}

TEST_F(ComposeTool, SoloKeepsOnlyTheChosenChannelsNotesAndTheSongsControls) {
  write(dir_ / "song.score",
        "instrument 0 bass\n"
        "  modulator 01 14 F5 76 00\n"
        "  carrier   01 00 F5 56 00\n"
        "pattern 0 a\n"
        "00 A-2/C3 C-4/C2 E-4/F1 @bass . . . . .\n"
        "01 off    D-4/18 . . . . . . .\n"
        "order a\n");
  ASSERT_EQ(
      run((dir_ / "song.score").string() + " -o " + (dir_ / "all.hsc").string(), dir_ / "err"), 0);
  // Channels 0 and 3 are kept. Channel 1 holds an ordinary note, and channel 2 a note whose effect
  // sets the speed for the whole song.
  ASSERT_EQ(run((dir_ / "song.score").string() + " --solo 0,3 -o " + (dir_ / "solo.hsc").string(),
                dir_ / "err"),
            0)
      << read(dir_ / "err");
  const std::string all = read(dir_ / "all.hsc");
  const std::string m = read(dir_ / "solo.hsc");
  ASSERT_EQ(m.size(), all.size());
  // Solo leaves the instruments and the order list alone; only pattern cells may differ.
  EXPECT_EQ(m.substr(0, 1587), all.substr(0, 1587));
  // A cell is a note byte and an effect byte. Row 1, channel 1 starts at 1587 + (9 + 1) * 2 =
  // 1607.
  auto cell = [&](int row, int channel) { return m.substr(1587 + (row * 9 + channel) * 2, 2); };
  EXPECT_EQ(cell(0, 0), all.substr(1587, 2)) << "a soloed note keeps its volume";
  EXPECT_EQ(cell(0, 0)[1], '\xC3');
  // The length is given because the string holds zero bytes, which would otherwise end it at once.
  EXPECT_EQ(cell(0, 1), std::string("\0\0", 2)) << "a silenced note loses its volume";
  EXPECT_EQ(cell(0, 2), std::string("\0\xF1", 2)) << "the speed stays";
  // Note byte 0x80 marks an instrument change, and the effect byte then holds the instrument's
  // number, here 0.
  EXPECT_EQ(cell(0, 3), std::string("\x80\0", 2)) << "the instrument change stays";
  EXPECT_EQ(cell(1, 0), std::string("\x7F\0", 2));
  EXPECT_EQ(cell(1, 1), std::string("\0\0", 2)) << "and its slide";
}

TEST_F(ComposeTool, ABadCommandLineIsUsage) {
  // An option without its value, a channel one past the last (0 to 8), a list that ends in a
  // comma, and a two-digit number. No x.score exists, so the usage text also shows that the
  // arguments are checked before the score is opened.
  for (const char* args : {"--seconds", "x.score -o x.hsc --solo 9", "x.score -o x.hsc --solo 1,",
                           "x.score -o x.hsc --solo 12"}) {
    EXPECT_EQ(run(args, dir_ / "err"), 2) << args;
    EXPECT_NE(read(dir_ / "err").find("Usage: hsc-compose"), std::string::npos) << args;
  }
}

}  // namespace
