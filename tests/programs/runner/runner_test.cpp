// SPDX-License-Identifier: GPL-2.0-or-later
// tests/programs/runner/runner_test.cpp: headless-run end to end: keys, shots, trace, stdout,
// files, sound, statuses.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/picture/png.h"
#include "tests/support/files.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_folder.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::Not;

// Starts headless-run as a child process and checks what it leaves behind: its exit status, its
// two output streams and the files it was asked to write. The fixture gives each test a folder,
// and its run helpers wait for the child before they read anything back, so a test compares
// finished files. A table of command lines covers the statuses and messages; the tests after it
// read back logs, screen shots, traces and sound. One test starts its child without waiting, to
// send it a signal, and the last one uses the real command instead of the one with the test
// programs.
struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

using test_support::read_file;

// A final line break adds no empty line ("a\nb\n" gives two lines) but an empty line in the middle
// is kept. Only \n is cut off, so a \r before it would stay in the line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override { folder_.emplace("kelvra-runner-"); }

  // Works only after SetUp has filled folder_. The name may hold a subfolder, as in
  // "work/RESULT.TXT", but the subfolder is not created here.
  fs::path path(const std::string& name) const { return folder_->path() / name; }

  // Runs binary with args, standard output and error captured in files of the test's folder.
  Result run_binary(const std::string& binary, const std::vector<std::string>& args) {
    // Both files land in the test's own folder, so tests that list the folder must expect run.out
    // and run.err there. Later runs of the same test use the same two names, which is why Result
    // keeps the text itself and not the paths.
    test_support::ToolRedirect redirect;
    redirect.out = path("run.out");
    redirect.err = path("run.err");
    Result result;
    result.status = test_support::run_program(binary, args, redirect);
    result.out = read_file(redirect.out);
    result.err = read_file(redirect.err);
    return result;
  }

  Result run(const std::vector<std::string>& args) { return run_binary(KELVRA_TEST_RUNNER, args); }

  // A run whose program writes a log to standard output (redirected), returned as lines.
  std::vector<std::string> run_log(std::vector<std::string> args, Result* result = nullptr) {
    // args is a copy, so the caller's list stays as it was. The log is read whatever the status
    // is, because keylog ends with 125 in these tests, after its keys are used up, and its lines
    // up to then are what counts.
    args.push_back("--stdout");
    args.push_back(path("log").string());
    const Result r = run(args);
    if (result != nullptr) *result = r;
    return lines_of(read_file(path("log")));
  }

  // Optional so that the folder is made in SetUp and not when the fixture is constructed.
  std::optional<test_support::TestFolder> folder_;
};

// ---- exit statuses and the messages that go with them

struct StatusCase {
  // Becomes the end of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores, as GoogleTest demands.
  const char* label;
  std::vector<std::string> args;
  int status;
  const char* stderr_has;  // "" for an empty standard error
};

class StatusTest : public RunnerTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusTest, EndsWithTheStatusAndSaysWhy) {
  const StatusCase& c = GetParam();
  const Result r = run(c.args);
  EXPECT_EQ(r.status, c.status) << r.err;
  // HasSubstr("") matches any text, so an empty expectation needs its own exact comparison;
  // otherwise an unexpected message would go unnoticed.
  if (std::string(c.stderr_has).empty()) {
    EXPECT_EQ(r.err, "");
  } else {
    EXPECT_THAT(r.err, HasSubstr(c.stderr_has));
  }
}

// A refused command line ends with 2, the time limit with 124, a wait for a key that will not come
// with 125; other statuses are the program's own. A key due at 5000 ms under a limit of 2000 ms
// counts as the limit, not as a missing key. Shot time 18446744073709552 ms times 1000 is just
// past the largest 64-bit number, 18446744073709551615. The cases with 18446744073700000 still fit
// after that multiplication, by under ten seconds, and must be refused all the same. Offsets in
// key errors count from 0: in "ab<Enterr>" the < is at 2.
INSTANTIATE_TEST_SUITE_P(
    Runs, StatusTest,
    ::testing::Values(
        StatusCase{"program_return", {"screen"}, 7, ""},
        StatusCase{"program_dos_exit", {"file"}, 42, ""},
        StatusCase{"key_answers_the_wait", {"onekey", "--keys", "@300x"}, 0, ""},
        StatusCase{"time_limit", {"forever", "--max-ms", "1000"}, 124, "time limit of 1000 ms"},
        StatusCase{"time_limit_zero", {"forever", "--max-ms", "0"}, 124, "time limit of 0 ms"},
        StatusCase{"time_limit_before_the_next_key",
                   {"onekey", "--keys", "@5000x", "--max-ms", "2000"},
                   124,
                   "time limit of 2000 ms"},
        StatusCase{"no_keys_at_all", {"onekey"}, 125, "waits for a key at 0 ms"},
        StatusCase{
            "keys_used_up", {"keylog", "--keys", "a@250b"}, 125, "waits for a key at 250 ms"},
        StatusCase{"break_key_in_the_dos_test_is_not_a_host_end",
                   {"keylog", "--keys", "<Ctrl-C>"},
                   125,
                   "waits for a key at 0 ms"},
        StatusCase{"unknown_program", {"nosuch"}, 2, "unknown program 'nosuch'"},
        StatusCase{"unknown_option", {"screen", "--colour"}, 2, "unknown option --colour"},
        StatusCase{"missing_value", {"screen", "--shot"}, 2, "--shot wants a value"},
        StatusCase{"bad_shot_time", {"screen", "--shot", "soon:x.png"}, 2, "--shot wants MS:FILE"},
        StatusCase{"shot_time_beyond_the_clock",
                   {"screen", "--shot", "18446744073709552:x.png"},
                   2,
                   "--shot wants MS:FILE"},
        StatusCase{"bad_shot_format",
                   {"screen", "--shot", "10:x.bmp"},
                   2,
                   "must end in .png, .txt or .json"},
        StatusCase{"bad_shot_size",
                   {"screen", "--shot-size", "1000x"},
                   2,
                   "--shot-size wants WxH, from 4x3 to 8192x8192"},
        StatusCase{"bad_key_name",
                   {"screen", "--keys", "ab<Enterr>"},
                   2,
                   "at offset 2: unknown key <Enterr>"},
        StatusCase{"time_going_back",
                   {"screen", "--keys", "@500a", "--keys", "@100b"},
                   2,
                   "@100 is earlier than the keys before it"},
        StatusCase{"missing_keys_file",
                   {"screen", "--keys-file", "/nonexistent/keys"},
                   2,
                   "cannot be read"},
        StatusCase{"keys_file_is_a_folder",
                   {"screen", "--keys-file", "/"},
                   2,
                   "--keys-file /: cannot be read"},
        StatusCase{"key_time_beyond_the_clock",
                   {"screen", "--keys", "@18446744073700000x"},
                   2,
                   "beyond the machine clock"},
        StatusCase{"time_limit_beyond_the_clock",
                   {"forever", "--max-ms", "18446744073700000"},
                   2,
                   "--max-ms wants a whole number of milliseconds the clock reaches"},
        StatusCase{"record_end_beyond_the_clock",
                   {"screen", "--record", "x.gif", "--record-to", "18446744073700000"},
                   2,
                   "--record-to wants"},
        StatusCase{"audio_not_wav",
                   {"screen", "--audio", "a.mp3"},
                   2,
                   "--audio a.mp3: the file must end in .wav"},
        StatusCase{"no_program", {"--max-ms", "5"}, 2, "no program named"},
        StatusCase{"bad_cwd", {"screen", "--cwd", "/nonexistent/dir"}, 2, "--cwd /nonexistent/dir"},
        StatusCase{"shot_into_a_missing_folder",
                   {"screen", "--shot-end", "/nonexistent/dir/end.png"},
                   2,
                   "--shot-end /nonexistent/dir/end.png: the folder /nonexistent/dir is not there"},
        StatusCase{"record_into_a_missing_folder",
                   {"screen", "--record", "/nonexistent/x.gif"},
                   2,
                   "the folder /nonexistent is not there"},
        StatusCase{"audio_into_a_missing_folder",
                   {"screen", "--audio", "/nonexistent/x.wav"},
                   2,
                   "the folder /nonexistent is not there"},
        StatusCase{"shot_at_a_time_into_a_missing_folder",
                   {"screen", "--shot", "5:/nonexistent/x.txt"},
                   2,
                   "the folder /nonexistent is not there"},
        StatusCase{"an_output_that_is_a_folder", {"screen", "--trace", "/tmp"}, 2, "is a folder"},
        StatusCase{"one_file_for_two_outputs",
                   {"screen", "--trace", "/tmp/x.json", "--shot-end", "/tmp/../tmp/x.json"},
                   2,
                   "--shot-end and --trace name the same file"}),
    [](const auto& param_info) { return std::string(param_info.param.label); });

// ---- keys: what the program reads and when, and what port 0x60 shows

TEST_F(RunnerTest, KeystrokesArriveWithTheirCodesInOrderAtTheirTimes) {
  Result r;
  // \xC3\xA9 is é in UTF-8, which the program must receive as its CP437 code, 82. A backslash
  // makes the next character a plain key, so in \\@@500 the first @ is typed and the second one
  // opens the time of 500 ms for Backspace and Tab.
  const auto log = run_log(
      {"keylog", "--keys", "aA <Enter><Up><F1><F12><Ctrl-C><Esc>\xC3\xA9\\<\\@@500<Bksp><Tab>"},
      &r);
  EXPECT_EQ(r.status, 125);
  // Each line holds the time in microseconds, then the character code and the scan code in hex.
  // "a" and "A" differ in the character (61, 41) but share scan code 1E; keys without a character,
  // such as Up, show 00 first.
  const std::vector<std::string> expected = {
      "0 key 61 1E", "0 key 41 1E", "0 key 20 39",      "0 key 0D 1C",     "0 key 00 48",
      "0 key 00 3B", "0 key 00 86", "0 key 03 2E",      "0 key 1B 01",     "0 key 82 00",
      "0 key 3C 33", "0 key 40 03", "500000 key 08 0E", "500000 key 09 0F"};
  EXPECT_EQ(log, expected);
}

TEST_F(RunnerTest, TypedAheadScriptIsNeverLostToTheKeyboardBuffer) {
  // 600 keys at time 0 are far more than the 15 keystrokes that a PC's BIOS keyboard buffer holds,
  // so they must be fed in as the program reads.
  std::string keys(600, 'x');
  keys += "<Enter>";
  Result r;
  const auto lines = run_log({"keylog", "--keys", keys}, &r);
  EXPECT_EQ(r.status, 125);
  // 600 letters and Enter make 601 lines; a dropped keystroke would make the count smaller, and
  // the check of the last line shows that the end of the script arrived too, still at time 0.
  ASSERT_EQ(lines.size(), 601u);
  EXPECT_EQ(lines.back(), "0 key 0D 1C");
}

TEST_F(RunnerTest, KeysGoDownAtTheirTimeAndComeUpFiftyMillisecondsLater) {
  Result r;
  const auto log = run_log({"portlog", "--keys", "@100a@200<Shift>@300<Right>"}, &r);
  EXPECT_EQ(r.status, 0) << r.err;
  // A release is the press code plus 80 hex: 1E becomes 9E. The two key lines stand at 400 ms
  // although the keys went down at 100 and 300 ms, so the keystrokes wait until the program reads
  // them.
  const std::vector<std::string> expected = {
      "100000 port 1E 00", "150000 port 9E 00",  // a
      "200000 port 2A 00", "250000 port AA 00",  // shift alone: port only, no keystroke
      "300000 port 4D 00", "350000 port CD 00",  // E0 4D ... E0 CD: the last byte stands
      "400000 key 61 1E",  "400000 key 00 4D"};
  EXPECT_EQ(log, expected);
}

TEST_F(RunnerTest, KeysFileReadsTheSameSyntaxIgnoringLineBreaks) {
  // Had the line breaks been typed, further key lines would stand in the log. The time mark after
  // the first break must still be understood.
  std::ofstream(path("keys")) << "ab\n@300<Enter>\n";
  Result r;
  EXPECT_EQ(run_log({"keylog", "--keys-file", path("keys").string()}, &r),
            (std::vector<std::string>{"0 key 61 1E", "0 key 62 30", "300000 key 0D 1C"}));
  // With its keys used up the program waits at the time of the last one, so the message names 300
  // ms, not 0.
  EXPECT_THAT(r.err, HasSubstr("waits for a key at 300 ms"));
}

// ---- shots

TEST_F(RunnerTest, ShotsShowTheScreenAsTheClockIsAboutToPassTheirTime) {
  const Result r = run({"screen", "--shot", "500:" + path("a.txt").string(), "--shot",
                        "1000:" + path("b.txt").string(), "--shot",
                        "9000:" + path("c.txt").string(), "--shot-end", path("end.txt").string()});
  ASSERT_EQ(r.status, 7) << r.err;
  const auto a = lines_of(read_file(path("a.txt")));
  ASSERT_EQ(a.size(), 25u);
  EXPECT_EQ(a[1].substr(0, 8), "  Hello ");
  // The length counts bytes: each of the five line characters takes three in UTF-8, and the space
  // makes 16.
  EXPECT_EQ(a[3].substr(0, 16), "\u2500\u2500\u2500\u2500\u2500 ");  // CP437 0xC4 as UTF-8
  EXPECT_EQ(a[4].substr(0, 13), "         out ");
  EXPECT_EQ(a[6].substr(0, 5), "     ");
  // At 1000 ms the program writes "later" and ends: the shot at 1000 shows what was done by then.
  EXPECT_THAT(read_file(path("b.txt")), HasSubstr("later"));
  // The program is over at 1000 ms, so the shot asked for at 9000 ms is still written and shows
  // the final screen.
  EXPECT_EQ(read_file(path("c.txt")), read_file(path("end.txt")));
  EXPECT_EQ(read_file(path("b.txt")), read_file(path("end.txt")));
}

TEST_F(RunnerTest, JsonShotHoldsModeCursorCellsDacAndFont) {
  ASSERT_EQ(run({"screen", "--shot", "500:" + path("s.json").string()}).status, 7);
  ASSERT_EQ(run({"tone", "--shot-end", path("t.json").string()}).status, 0);
  const auto s = nlohmann::json::parse(read_file(path("s.json")));
  EXPECT_EQ(s["mode"], 3);
  EXPECT_EQ(s["rows"], 25);
  EXPECT_EQ(s["font"], "standard");
  EXPECT_EQ(s["cursor"]["col"], 1);  // "out\r\n" written at (10,5) leaves it at (1,6)
  EXPECT_EQ(s["cursor"]["row"], 6);
  EXPECT_EQ(s["cursor"]["visible"], true);
  ASSERT_EQ(s["cells"].size(), 25u * 80u);
  // Cells run row by row, 80 to a row, both counted from 0: this is row 1, column 2. Attribute 1E
  // is yellow on blue, the blue that the PNG test looks for.
  EXPECT_EQ(s["cells"][80 + 2], nlohmann::json::array({'H', 0x1E}));
  EXPECT_EQ(s["cells"][0], nlohmann::json::array({' ', 0x07}));
  ASSERT_EQ(s["dac"].size(), 256u);
  // Palette parts go from 0 to 63, as in the VGA's DAC, not to 255.
  EXPECT_EQ(s["dac"][20], nlohmann::json::array({42, 21, 0}));  // brown
  EXPECT_EQ(s["dac"][63], nlohmann::json::array({63, 63, 63}));
  EXPECT_EQ(s["dac"][64], nlohmann::json::array({0, 0, 0}));

  const auto t = nlohmann::json::parse(read_file(path("t.json")));
  // The same number appears in decimal, mode=38, in the trace test.
  EXPECT_EQ(t["mode"], 0x26);
  EXPECT_EQ(t["rows"], 60);
  EXPECT_EQ(t["font"], "user");
  ASSERT_EQ(t["cells"].size(), 60u * 80u);
  EXPECT_EQ(t["cells"][59 * 80], nlohmann::json::array({'A', 0x07}));
  // The cursor counts from 1 and the cells from 0, so row 60 here is the bottom row, the one that
  // starts at cell 59 * 80 above.
  EXPECT_EQ(t["cursor"]["row"], 60);
}

TEST_F(RunnerTest, PngShotIsTheRenderedScreen) {
  ASSERT_EQ(run({"screen", "--shot", "500:" + path("s.png").string()}).status, 7);
  ASSERT_EQ(run({"tone", "--shot-end", path("t.png").string()}).status, 0);
  const auto s = pc::read_png(path("s.png").string());
  ASSERT_TRUE(s);
  // 80 columns of 9 pixels and 25 rows of 16; the 80x60 screen below has cells of 8 by 8, hence
  // 640 by 480.
  EXPECT_EQ(s->width, 720);
  EXPECT_EQ(s->height, 400);
  auto rgb = [](const pc::RgbImage& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // The top left pixel of the H's cell, where the glyph leaves the background bare. Palette level
  // 42 of 63 corresponds to 170 of 255.
  EXPECT_EQ(rgb(*s, 2 * 9, 16), (std::vector<int>{0, 0, 170}));  // the blue background of "Hello"
  EXPECT_EQ(rgb(*s, 0, 0), (std::vector<int>{0, 0, 0}));
  // The line character's middle scan line runs through all nine columns of each cell.
  int lit = 0;
  // Five characters of nine pixels make 45 columns. The ninth one is lit only if the line is
  // carried on across the gap between cells. Either of the two middle scan lines, 7 or 8, is
  // accepted.
  for (int x = 0; x < 45; ++x)
    lit += rgb(*s, x, 3 * 16 + 8)[0] == 170 || rgb(*s, x, 3 * 16 + 7)[0] == 170;
  EXPECT_EQ(lit, 45);
  const auto t = pc::read_png(path("t.png").string());
  ASSERT_TRUE(t);
  EXPECT_EQ(t->width, 640);
  EXPECT_EQ(t->height, 480);
  EXPECT_EQ(rgb(*t, 0, 59 * 8), (std::vector<int>{170, 170, 170}));  // the user glyph's top row
  EXPECT_EQ(rgb(*t, 1, 59 * 8 + 1), (std::vector<int>{0, 0, 0}));    // and its hollow inside
}

// At another size, a PNG shot is the picture as a window of that size shows it: the largest 4:3
// area, centred, each cell enlarged (the blue above "Hello" a ninth wider and half higher here).
TEST_F(RunnerTest, PngShotAtASizeIsTheWindowsPicture) {
  ASSERT_EQ(
      run({"screen", "--shot", "500:" + path("s.png").string(), "--shot-size", "1000x600"}).status,
      7);
  const auto s = pc::read_png(path("s.png").string());
  ASSERT_TRUE(s);
  EXPECT_EQ(s->width, 1000);
  EXPECT_EQ(s->height, 600);
  auto rgb = [](const pc::RgbImage& image, int x, int y) {
    const uint8_t* p = image.at(x, y);
    return std::vector<int>{p[0], p[1], p[2]};
  };
  // The largest 4:3 area in 1000x600 is 800x600, which leaves 100 black columns on each side; 99
  // is the last of them on the left.
  EXPECT_EQ(rgb(*s, 99, 300), (std::vector<int>{0, 0, 0}));  // the black beside the 800x600 area
  // A cell is 10 by 24 here (800 / 80, 600 / 25). The H's cell starts at x = 100 + 2 * 10 = 120
  // and y = 24, so this point lies in its second line, above the letter.
  EXPECT_EQ(rgb(*s, 100 + 2 * 10 + 4, 25), (std::vector<int>{0, 0, 170}));
}

// ---- trace, standard output, files, sound

TEST_F(RunnerTest, TraceHasOneTimedEventALine) {
  ASSERT_EQ(run({"tone", "--trace", path("tone.trace").string()}).status, 0);
  ASSERT_EQ(run({"file", "--cwd", folder_->path().string(), "--trace", path("file.trace").string()})
                .status,
            42);
  ASSERT_EQ(run({"onekey", "--keys", "@20<Up>", "--trace", path("key.trace").string()}).status, 0);
  std::vector<std::string> events;
  for (const char* name : {"tone.trace", "file.trace", "key.trace"}) {
    for (const std::string& line : lines_of(read_file(path(name)))) {
      const auto event = nlohmann::json::parse(line);
      ASSERT_TRUE(event.contains("t") && event.contains("ev")) << line;
      // Flattens an event to text such as "mode@200 mode=38". dump keeps the quotes of strings,
      // and nlohmann's objects list their keys in alphabetical order, so the name of a file comes
      // before its size.
      std::string text = event["ev"].get<std::string>() + "@" + event["t"].dump();
      for (const auto& [key, value] : event.items()) {
        if (key != "t" && key != "ev") text += " " + key + "=" + value.dump();
      }
      events.push_back(text);
    }
  }
  // Further events are allowed and the order is not checked. Times are in milliseconds here,
  // unlike the key logs. Size 29 is the 27 characters that the file program writes plus \r\n.
  EXPECT_THAT(events, ::testing::IsSupersetOf(
                          {"tone@0 hz=1000", "tone_off@200", "mode@200 mode=38", "font@200 count=1",
                           "exit@300 status=0", "file@0 name=\"RESULT.TXT\" size=29",
                           "exit@0 status=42", "key@20 code=0", "exit@20 status=0"}));
}

TEST_F(RunnerTest, StandardOutputGoesToTheScreenOrToTheRedirection) {
  ASSERT_EQ(run({"screen", "--shot-end", path("screen.txt").string()}).status, 7);
  EXPECT_EQ(lines_of(read_file(path("screen.txt")))[4].substr(0, 12), "         out");
  ASSERT_EQ(run({"screen", "--stdout", path("out").string(), "--shot-end",
                 path("redirected.txt").string()})
                .status,
            7);
  EXPECT_EQ(read_file(path("out")), "out\r\n");
  // Row 4 is where "out" stands without the redirection; it must be blank now, so the text goes to
  // one place only.
  EXPECT_EQ(lines_of(read_file(path("redirected.txt")))[4], std::string(80, ' '));
}

// A refused command line touches no output: the old file of --stdout stays whole, and nothing is
// left beside it.
TEST_F(RunnerTest, RefusedRunLeavesTheStdoutFileAsItWas) {
  const std::string trace = path("trace.json").string();
  // The last two cases are refused only because --stdout, added in the loop, names keep.txt as
  // well. /dev/zero never ends, so a keys file must be turned down without being read to its end.
  const std::vector<std::vector<std::string>> refused = {
      {"screen", "--cwd", "/nonexistent"},
      {"nosuch"},
      {"screen", "--keys", "<Nope>"},
      {"screen", "--keys-file", "/"},
      {"screen", "--keys-file", "/dev/zero"},
      {"screen", "--audio", "a.mp3"},
      {"screen", "--shot-end", "/nonexistent/end.png", "--trace", trace},
      {"screen", "--record", "/nonexistent/x.gif", "--trace", trace},
      {"screen", "--trace", path("keep.txt").string()},
      {"screen", "--shot-end", path("keep.txt").string()},
  };
  for (const auto& args : refused) {
    SCOPED_TRACE(::testing::PrintToString(args));
    // Both files are written afresh for each case, so damage done by one case cannot show up in
    // the next.
    std::ofstream(path("keep.txt")) << "precious\n";
    std::ofstream(trace) << "old trace\n";
    std::vector<std::string> with_stdout = args;
    with_stdout.insert(with_stdout.end(), {"--stdout", path("keep.txt").string()});
    EXPECT_EQ(run(with_stdout).status, 2);
    EXPECT_EQ(read_file(path("keep.txt")), "precious\n");
    EXPECT_EQ(read_file(trace), "old trace\n");
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_->path()))
      names.push_back(entry.path().filename());
    // A directory is listed in no fixed order. The exact list also shows a temporary file left
    // behind, which the checks of the contents would miss.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"keep.txt", "run.err", "run.out", "trace.json"}));
  }
}

// --stdout as `> FILE` would write it: a regular file replaced once the run is over, a link
// written through to its target, a device written in place (never replaced).
TEST_F(RunnerTest, StdoutReplacesAFileWritesThroughALinkAndIntoADevice) {
  // Longer than the new output "out\r\n", so writing over it without cutting it off would leave a
  // tail to be seen.
  std::ofstream(path("old.txt")) << "an older and longer output\n";
  std::ofstream(path("target.txt")) << "old target\n";
  fs::create_symlink(path("target.txt"), path("link.txt"));
  for (const char* name : {"old.txt", "new.txt", "link.txt"}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(run({"screen", "--stdout", path(name).string()}).status, 7);
    EXPECT_EQ(read_file(path(name)), "out\r\n");
  }
  // Renaming a finished file over the link would turn it into a plain file with the right
  // contents; this check and the one on the target tell the two apart.
  EXPECT_TRUE(fs::is_symlink(path("link.txt")));
  EXPECT_EQ(read_file(path("target.txt")), "out\r\n");
  ASSERT_EQ(run({"screen", "--stdout", "/dev/null"}).status, 7);
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder_->path()))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"link.txt", "new.txt", "old.txt", "run.err", "run.out",
                                             "target.txt"}))
      << "no temporary file is left";
}

// headless-run ended by a signal mid-run: the old file of --stdout stays, its temporary file goes.
TEST_F(RunnerTest, SignalMidRunLeavesTheStdoutFileAsItWas) {
  std::ofstream(path("keep.txt")) << "precious\n";
  test_support::ToolRedirect redirect;
  redirect.err = path("run.err");
  // Returns while the child still runs. The limit is over three years of the machine's clock, so
  // that the run is not over before the signal comes.
  const int pid = test_support::start_program(
      KELVRA_TEST_RUNNER,
      {"forever", "--max-ms", "100000000000", "--stdout", path("keep.txt").string()}, redirect);
  // Must stop the test here: kill with 0 or -1 signals a whole group of processes, not one child.
  ASSERT_GT(pid, 0);
  // Running once the temporary file is there.
  auto temporary_files = [&] {
    int n = 0;
    for (const auto& entry : fs::directory_iterator(folder_->path())) {
      // True when the name starts with "keep.txt."; the last dot leaves out keep.txt itself.
      n += entry.path().filename().string().rfind("keep.txt.", 0) == 0;
    }
    return n;
  };
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (temporary_files() == 0 && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Does not end the test on failure, so that the child is still signalled and waited for below.
  EXPECT_EQ(temporary_files(), 1);
  ::kill(pid, SIGTERM);
  // 128 plus the signal's number is how shells report such an end. The wait must come before the
  // checks of the folder, because the child may still be clearing up until then.
  EXPECT_EQ(test_support::wait_program(pid), 128 + SIGTERM);
  EXPECT_EQ(read_file(path("keep.txt")), "precious\n");
  EXPECT_EQ(temporary_files(), 0);
}

TEST_F(RunnerTest, FilesAreWrittenInTheProgramsDirectoryAndOutputsInTheCallers) {
  // The folder must exist first: a --cwd that is not there is refused with status 2.
  fs::create_directories(path("work"));
  const Result r = run({"file", "--cwd", path("work").string()});
  EXPECT_EQ(r.status, 42);
  EXPECT_EQ(read_file(path("work/RESULT.TXT")), "written by the test program\r\n");
}

TEST_F(RunnerTest, AudioIsTheSoundOnTheVirtualClock) {
  ASSERT_EQ(run({"tone", "--audio", path("tone.wav").string()}).status, 0);
  const std::string wav = read_file(path("tone.wav"));
  ASSERT_GE(wav.size(), 44u);
  auto u32 = [&](size_t at) {
    // Little-endian, as WAV is. The casts to uint8_t come first because char may be signed, and a
    // byte from 80 up would then fill the higher bits with ones.
    return static_cast<uint32_t>(
        static_cast<uint8_t>(wav[at]) | static_cast<uint8_t>(wav[at + 1]) << 8 |
        static_cast<uint8_t>(wav[at + 2]) << 16 | static_cast<uint8_t>(wav[at + 3]) << 24);
  };
  EXPECT_EQ(wav.substr(0, 4), "RIFF");
  EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
  EXPECT_EQ(u32(24), 44100u);
  EXPECT_EQ(wav[22], 1);  // mono
  EXPECT_EQ(wav[34], 16);
  // The header takes 44 bytes and a mono 16-bit sample two, so 300 ms should give about 13230
  // samples.
  const size_t samples = (wav.size() - 44) / 2;
  EXPECT_NEAR(static_cast<double>(samples), 0.3 * 44100, 2);  // the run lasts 300 ms
  auto sample = [&](size_t n) {
    return static_cast<int16_t>(static_cast<uint8_t>(wav[44 + 2 * n]) |
                                static_cast<uint8_t>(wav[45 + 2 * n]) << 8);
  };
  int loud_in_tone = 0;
  int loud_after = 0;
  // The tone goes off at 200 ms, sample 8820; the count stops ten samples short, so that the exact
  // edge does not matter.
  for (size_t n = 0; n < 44100 / 5 - 10; ++n) loud_in_tone += sample(n) != 0;
  // Leaves 500 samples, about 11 ms, for the sound to die away; from there to the end each sample
  // must be exactly 0.
  for (size_t n = 44100 / 5 + 500; n < samples; ++n) loud_after += sample(n) != 0;
  EXPECT_GT(loud_in_tone, 4000);
  EXPECT_EQ(loud_after, 0);
}

TEST_F(RunnerTest, TwoRunsGiveTheSameBytes) {
  for (const char* run_name : {"one", "two"}) {
    fs::create_directories(path(run_name));
    // Same file names in two folders, so that a name cannot be what makes the outputs differ.
    auto in = [&](const char* file) { return path(run_name).string() + "/" + file; };
    run({"tone", "--keys", "ab@50<F3>", "--trace", in("trace"), "--audio", in("a.wav"), "--shot",
         "100:" + in("s.png"), "--shot", "150:" + in("s.json"), "--shot-end", in("e.txt")});
    run({"file", "--cwd", path(run_name).string()});
    run({"screen", "--stdout", in("out")});
  }
  for (const char* file : {"trace", "a.wav", "s.png", "s.json", "e.txt", "out", "RESULT.TXT"}) {
    const std::string one = read_file(path("one") / file);
    // Without this, two runs that both wrote empty files would pass as equal.
    EXPECT_FALSE(one.empty()) << file;
    EXPECT_EQ(one, read_file(path("two") / file)) << file;
  }
}

TEST_F(RunnerTest, ExistingOutputSurvivesAFailedWrite) {
  fs::create_directories(path("shots"));
  std::ofstream(path("shots/keep.txt")) << "old";
  // Without write permission no new file can be made beside keep.txt, nor can it be replaced by a
  // rename.
  fs::permissions(path("shots"), fs::perms::owner_read | fs::perms::owner_exec);
  const Result r = run({"screen", "--shot-end", path("shots/keep.txt").string()});
  // Given back before the checks, so that the folder can be cleared whatever their outcome.
  fs::permissions(path("shots"), fs::perms::owner_all);
  if (geteuid() != 0) {  // root writes anywhere; others are refused before the run
    EXPECT_EQ(r.status, 2);
    EXPECT_THAT(r.err, HasSubstr("keep.txt: the folder"));
  }
  // Holds for root too, whose run may succeed: the file has either its old text or the new screen,
  // not an empty or broken mix.
  EXPECT_THAT(read_file(path("shots/keep.txt")), ::testing::AnyOf("old", HasSubstr("Hello")));
}

// ---- the real command

TEST_F(RunnerTest, RealCommandHasHelpAndRefusesUnknownPrograms) {
  // Taken from the environment when the test runs, while KELVRA_TEST_RUNNER is fixed when it is
  // compiled, so whoever starts the test must set KELVRA_BIN.
  const std::string binary = std::string(std::getenv("KELVRA_BIN")) + "/headless-run";
  const Result help = run_binary(binary, {"--help"});
  EXPECT_EQ(help.status, 0);
  for (const char* option :
       {"--keys TEXT", "--keys-file FILE", "--cwd DIR", "--stdout FILE", "--shot MS:FILE",
        "--shot-end FILE", "--trace FILE", "--audio FILE.wav", "--max-ms N", "<Ctrl-Break>"}) {
    EXPECT_THAT(help.out, HasSubstr(option));
  }
  // "screen" exists only among the test programs, so the refusal also shows that the real command
  // does not carry them.
  const Result unknown = run_binary(binary, {"screen"});
  EXPECT_EQ(unknown.status, 2);
  EXPECT_THAT(unknown.err, HasSubstr("unknown program 'screen'"));
}

}  // namespace
