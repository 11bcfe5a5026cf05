// SPDX-License-Identifier: GPL-2.0-or-later
// converter_run_test.cpp: the converters run as the build runs them: a broken asset fails with
// its position on standard error and leaves the previous output in place; picture-convert's
// SAUCE record in either output format.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/unit/assets/test_util.h"
#include "tools/assetlib/picture_file.h"
#include "tools/sauce/sauce.h"

namespace {

namespace fs = std::filesystem;
using assets_test::fixture;

// Runs the built converters through the shell and judges them by exit status, standard error and
// the files they leave. A test writes its inputs under a temporary path, joins a command line from
// bin() and flags, and passes it to run(), which hands back a ToolRun. Outputs are then read back
// with the asset and SAUCE readers, or compared with text put there beforehand to show that a
// refused run left them alone. The environment must hold KELVRA_BIN, the folder of the tools,
// before a test starts.
struct ToolRun {
  int status = 0;
  std::string errors;
};

// The redirection is pasted after the command, so the command has to be one simple command: in a
// pipeline it would catch the last program alone. Calls share one stderr.txt, which the shell
// empties at each start, so the text is read into the result before returning.
ToolRun run(const std::string& command) {
  const std::string err = assets_test::temp_path("stderr.txt");
  const int raw = std::system((command + " 2>" + err).c_str());
  std::ifstream in(err);
  std::stringstream text;
  text << in.rdbuf();
  // std::system gives a wait status, not an exit code, so it is unpacked here. A tool ended by a
  // signal yields -1, or a code above 128 if the shell reports it, and neither can match the 0, 1
  // or 2 the tests expect.
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, text.str()};
}

std::string bin(const char* tool) { return std::string(std::getenv("KELVRA_BIN")) + "/" + tool; }

TEST(ConverterRun, BrokenPictureFailsTheStepAndKeepsTheOldOutput) {
  const fs::path dir = assets_test::temp_path("converter_run");
  fs::create_directories(dir);
  // The unnamed stream closes at the end of the statement, so the file is complete on disk before
  // the tool starts. The rule wants row 2 of a three-row picture blank.
  std::ofstream(dir / "rules.txt") << "header assets/x.h\npicture p p.ans 3\n  blank row 2\n";
  // Row 1 is empty. Row 2 has three plain spaces, then a space drawn after the background turns
  // red, so the first cell that is not blank is row 2, column 4: the 2:4 in the message.
  std::ofstream(dir / "p.ans", std::ios::binary) << "\r\n   \x1b[41m \r\n";
  const std::string out = (dir / "out.cpp").string();
  std::ofstream(out) << "previous";
  const ToolRun broken =
      run(bin("asset-compile") + " --rules " + (dir / "rules.txt").string() + " --out " + out);
  EXPECT_EQ(broken.status, 2);
  EXPECT_NE(broken.errors.find("p.ans:2:4: cell must be blank on a black background"),
            std::string::npos)
      << broken.errors;
  std::ifstream kept(out);
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "previous");

  // The colour still changes, but no cell is drawn with it, so row 2 stays blank and the same
  // command now passes.
  std::ofstream(dir / "p.ans", std::ios::binary) << "\r\n   \x1b[41m\r\n";
  const ToolRun fixed =
      run(bin("asset-compile") + " --rules " + (dir / "rules.txt").string() + " --out " + out);
  EXPECT_EQ(fixed.status, 0) << fixed.errors;
}

TEST(ConverterRun, PictureConvertWritesTheRecordToEitherFormat) {
  const fs::path dir = assets_test::temp_path("picture_convert");
  fs::create_directories(dir);
  const std::string in = (dir / "in.ans").string();
  // The second row is exactly 80 characters, the full width of a picture, so the input fills two
  // rows without a line end after the last.
  std::ofstream(in, std::ios::binary) << "\x1b[1;32mzorb\r\n\x1b[0;36m" << std::string(80, '\xB1');
  struct Case {
    const char* out;
    // Pasted straight in front of the program's path as a shell assignment, hence the trailing
    // space inside the values.
    const char* env;
    const char* flags;
    const char* date;
    uint8_t data_type;
  };
  // 31536000 is 365 days of 86400 seconds, the first second of 1971 in UTC; one second less is
  // still 31 December 1970. The pair would expose a date taken from local time. The expected data
  // type follows the output's extension: 5 for .bin, 1 for .ans.
  const Case cases[] = {
      {"a.bin", "", "--date 19961222", "19961222", 5},
      {"b.ans", "", "--date 19961222", "19961222", 1},
      {"c.bin", "SOURCE_DATE_EPOCH=31536000 ", "", "19710101", 5},  // a reproducible build's day
      {"d.ans", "SOURCE_DATE_EPOCH=31535999 ", "", "19701231", 1},
  };
  for (const Case& c : cases) {
    const std::string out = (dir / c.out).string();
    const ToolRun r = run(std::string(c.env) + bin("picture-convert") + " " + in + " " + out +
                          " --rows 2 --title 'tHE zORB' --author 'amber sickle' --group Kelvra" +
                          " --font 'IBM VGA' --letter-spacing 9 " + c.flags);
    // Stops here on failure, as the checks below read a file that a failed run may not have
    // written.
    ASSERT_EQ(r.status, 0) << c.out << ": " << r.errors;
    const auto data = assets::read_file(out);
    const auto record = sauce::decode_trailer(data);
    ASSERT_TRUE(record) << c.out;
    EXPECT_EQ(record->title, "tHE zORB") << c.out;
    EXPECT_EQ(record->author, "amber sickle") << c.out;
    EXPECT_EQ(record->group, "Kelvra") << c.out;
    EXPECT_EQ(record->date, c.date) << c.out;
    EXPECT_EQ(record->font, "IBM VGA") << c.out;
    EXPECT_EQ(record->flags, sauce::kLetterSpacing9) << c.out;
    EXPECT_EQ(record->data_type, c.data_type) << c.out;
    // Both files are read back as two-row pictures, so the conversion must keep characters and
    // colours, and the appended record must not turn up as cells.
    EXPECT_EQ(assets::read_picture(out, 2).cells, assets::read_picture(in, 2).cells) << c.out;
  }
}

TEST(ConverterRun, PictureConvertRefusesBadRecordFieldsAndKeepsTheOldOutput) {
  const std::string out = assets_test::temp_path("refused.bin");
  struct Case {
    const char* env;
    const char* flags;
    const char* message;
  };
  // Each value just misses its rule: a date of 7 digits, a title of 36 characters against 35, a
  // font name of 28 against 22. The last case is a flag the tool does not know, answered with the
  // usage text.
  const Case cases[] = {
      {"", "--date 1996122", "date must be 8 digits"},
      {"", "--title 123456789012345678901234567890123456", "title is longer than 35"},
      {"", "--font 'IBM VGA with a name too long'", "font name is longer than 22"},
      {"", "--letter-spacing 7", "--letter-spacing must be 8 or 9"},
      {"SOURCE_DATE_EPOCH=yesterday ", "", "SOURCE_DATE_EPOCH must be a count of seconds"},
      {"", "--colour 3", "Usage: picture-convert"},
  };
  for (const Case& c : cases) {
    // Written anew for each case, so one case that damaged the file could not make the next one
    // fail.
    std::ofstream(out) << "previous";
    const ToolRun r = run(std::string(c.env) + bin("picture-convert") + " " +
                          fixture("two_rows.bin") + " " + out + " --rows 2 " + c.flags);
    EXPECT_EQ(r.status, 2) << c.flags;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << r.errors;
    std::ifstream kept(out);
    std::string text;
    std::getline(kept, text);
    EXPECT_EQ(text, "previous") << c.flags;
  }
}

TEST(ConverterRun, ModuleOfTheWrongSizeFails) {
  const fs::path module = assets_test::temp_path("short.hsc");
  std::ofstream(module, std::ios::binary) << std::string(100, '\0');
  const ToolRun r = run(bin("hsc-embed") + " --module " + module.string() +
                        " --name s --include x.h --out " + assets_test::temp_path("song.cpp"));
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.errors.find("short.hsc: an HSC module here must be exactly 10803 bytes; it has 100"),
            std::string::npos)
      << r.errors;
}

// One rule across the tools: 2 when the input is wrong (a bad value, a missing or endless file,
// a folder), with a message naming it; 1 when the system fails (here, an output folder that
// cannot take the file); never a signal.
TEST(ConverterRun, EveryToolSaysWhetherTheInputOrTheSystemFailed) {
  const fs::path dir = assets_test::temp_path("statuses");
  fs::create_directories(dir / "locked");
  const std::string program = (dir / "prog").string();
  std::ofstream(program) << "program";
  const std::string locked = (dir / "locked" / "out").string();
  // Without the write permission no file can be created in the folder, which makes the output fail
  // while the inputs stay good.
  fs::permissions(dir / "locked", fs::perms::owner_read | fs::perms::owner_exec);
  const bool root = ::geteuid() == 0;  // root writes into any folder: a missing one instead
  const std::string unwritable = root ? (dir / "missing" / "out").string() : locked;
  const std::string two_rows = fixture("two_rows.bin");
  // A picture whose SAUCE record claims the most rows it can: drawn whole, gigabytes of pixels.
  const std::string tall = (dir / "tall.ans").string();
  {
    sauce::Record record;
    // Index 1 is the field the message calls TInfo2, and 65535 is the largest 16-bit value. With
    // one byte of picture in front, a tiny file claims a huge height.
    record.tinfo[1] = 65535;
    std::vector<uint8_t> bytes = sauce::encode_trailer(record);
    bytes.insert(bytes.begin(), 'x');
    std::ofstream(tall, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  const std::string sauce = bin("sauce-append") + " ";
  // A full set of valid fields, so the flag or path a case adds is the one thing wrong with it.
  const std::string sauce_args = " --title t --author a --group g --date 19961222";
  struct Case {
    std::string command;
    int status;
    std::string message;
  };
  // The twenty nines exceed 64 bits and -1 would wrap to 65535 in 16 bits, so both show that
  // numbers are range-checked and not cut down. The unwritable path has no extension; each case
  // adds its own, which is why the messages name out.png, out.bin or out.cpp.
  const Case cases[] = {
      {sauce + program + sauce_args + " --tinfo1 x", 2, "--tinfo1 wants a whole number 0-65535"},
      {sauce + program + sauce_args + " --tinfo1 99999999999999999999", 2, "0-65535"},
      {sauce + program + sauce_args + " --tinfo2 70000", 2, "not \"70000\""},
      {sauce + program + sauce_args + " --tinfo1 -1", 2, "0-65535"},
      {sauce + dir.string() + sauce_args, 2, dir.string() + ": is a folder"},
      {sauce + (dir / "none").string() + sauce_args, 2, "cannot open"},
      {bin("asset-view") + " /dev/zero -o " + (dir / "z.png").string(), 2,
       "/dev/zero: is longer than"},
      {bin("asset-view") + " " + dir.string() + " -o " + (dir / "z.png").string(), 2,
       "is a folder"},
      {bin("asset-view") + " " + two_rows + " -o " + unwritable + ".png", 1, "out.png"},
      {bin("asset-view") + " " + tall + " -o " + (dir / "z.png").string(), 2,
       "tall.ans: its SAUCE record gives 65535 rows (TInfo2)"},
      {bin("picture-convert") + " /dev/zero " + (dir / "z.bin").string() + " --rows 2", 2,
       "/dev/zero: is longer than"},
      {bin("picture-convert") + " " + fixture("odd_size.bin") + " " + (dir / "z.bin").string() +
           " --rows 2",
       2, "odd_size.bin"},
      {bin("picture-convert") + " " + two_rows + " " + unwritable + ".bin --rows 2 --date 19961222",
       1, "out.bin: cannot be written"},
      {bin("picture-convert") + " " + two_rows + " " + (dir / "z.bin").string() + " --rows 2x", 2,
       "Usage: picture-convert"},
      {bin("font-convert") + " --out " + (dir / "f.cpp").string() +
           " --include f.h --screen-font /dev/zero --name f",
       2, "/dev/zero: is longer than"},
      {bin("font-convert") + " --out " + unwritable + ".cpp --include f.h --screen-font " +
           fixture("sheet.txt") + " --name f --base " + KELVRA_STANDARD_FONT,
       1, "out.cpp: cannot be written"},
  };
  for (const Case& c : cases) {
    const ToolRun r = run(c.command);
    EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.errors;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.command << "\n" << r.errors;
  }
  // sauce-append works on the file it is given, and all its cases on this one are refused, so the
  // content must still be the original seven bytes.
  EXPECT_EQ(assets::read_file(program), assets_test::bytes("program"));
  for (const char* tool : {"asset-compile", "asset-view", "font-convert", "hsc-compose",
                           "hsc-embed", "picture-convert", "sauce-append"}) {
    const std::string help = (dir / "help.txt").string();
    // A raw status of 0 already means a normal exit with code 0, so it needs no unpacking.
    EXPECT_EQ(std::system((bin(tool) + " --help >" + help).c_str()), 0) << tool;
    const assets::Bytes text = assets::read_file(help);
    EXPECT_NE(std::string(text.begin(), text.end()).find("Exit status: 0 done; 2 the"),
              std::string::npos)
        << tool;
  }
  // Entries of a folder can be deleted only with write permission on it, so that comes back before
  // the clean-up.
  fs::permissions(dir / "locked", fs::perms::owner_all);
  fs::remove_all(dir);
}

}  // namespace
