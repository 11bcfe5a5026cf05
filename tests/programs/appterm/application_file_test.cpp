// SPDX-License-Identifier: GPL-2.0-or-later
// application_file_test.cpp: the application file of each kind, byte for byte, its replacement and
// failed writes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "application_layout.h"
#include "appterm_run.h"
#include "assets/appterm_assets.h"
#include "tests/support/headless_run.h"

namespace appterm_test {
namespace {

namespace fs = std::filesystem;

Answer typed(const std::string& text) { return {literal(text), text}; }
// More typed than the field takes: it keeps the first `width` characters.
Answer cut(const std::string& text, size_t width) { return {literal(text), text.substr(0, width)}; }
Answer empty() { return {"", ""}; }

// The fields in the order the script asks for them.
std::string script_keys(const Application& a) {
  std::string keys = menu_keys(a.kind) + "<Enter>";
  for (const Answer* answer : {&a.handle, &a.real_name, &a.age, &a.inet_address, &a.address}) {
    keys += answer->keys + "<Enter>";
  }
  for (const Answer& answer : a.kind_answers) keys += answer.keys + "<Enter>";
  for (const Answer& answer : a.reasons) keys += answer.keys + "<Enter>";
  return keys;
}

const std::string kLongReason =
    "i draw every night, my packs want a home and kelvra is where i belong";

Application all_empty(Kind kind) {
  Application a{};
  a.kind = kind;
  return a;
}

struct FileCase {
  const char* name;
  Application application;
  size_t answers_size;  // bytes after line 24; 0 when not pinned
};

std::vector<FileCase> file_cases() {
  Application artist{};
  artist.kind = Kind::artist;
  artist.handle = typed("Lynx");
  artist.real_name = {"M\xC3\xA5ra Olsen", "M\x86ra Olsen"};  // typed as its CP437 code
  artist.age = {"1999", "19"};
  artist.inet_address = cut("mara.olsen.the.artist@ansi.kelvra.example.org", 40);
  artist.address = cut("Storgatan 7 B, 10050 Stockholm, Sweden", 35);
  artist.kind_answers[0] = {"+46-8-555-0199", "+46-8-555-01"};  // the field takes 12
  artist.kind_answers[1] = typed("555-0123");
  artist.kind_answers[2] = {"12", "1"};
  artist.kind_answers[3] = {"ascii<Bksp><Bksp>II/ANSI", "ascII/ANSI"};
  artist.kind_answers[4] = typed("3");
  artist.kind_answers[5] = {"2 wks<Left>!",
                            std::string("2 wks\0K!", 8)};  // an arrow is 0 and its scan code
  artist.reasons[0] = typed("hello");
  artist.reasons[1] = typed(kLongReason);
  artist.reasons[2] = empty();
  artist.reasons[3] = typed("17 chars exactly!");

  Application coder{};
  coder.kind = Kind::coder;
  coder.handle = typed("AbcdefghijKlmnopqrsT");
  coder.real_name = typed("Ola Nordmann Jr. III");
  coder.address = typed("PO Box 1");
  coder.kind_answers[1] = typed("313.555.0142");
  coder.kind_answers[2] = typed("9");
  coder.kind_answers[3] = typed("loader");
  coder.kind_answers[4] = typed("99");
  coder.kind_answers[5] = typed("3 weeks");
  coder.reasons[0] = typed("i code asm");
  coder.reasons[1] = {"tab<Tab>bell<Ctrl-G>", "tab\tbell\a"};  // control codes are kept as typed

  Application distro{};
  distro.kind = Kind::distro;
  distro.handle = typed("SysOp");
  distro.real_name = typed("Kim");
  distro.age = typed("40");
  distro.inet_address = typed("kim@den.example");
  distro.address = typed("1 Den Way");
  distro.kind_answers[0] = cut("4nodes/300users", 12);
  distro.kind_answers[1] = typed("3135550142");
  distro.kind_answers[2] = typed("7");
  distro.kind_answers[3] = typed("cyber");
  distro.kind_answers[4] = typed("The Cobalt Den BBS!!");
  distro.kind_answers[5] = typed("28800");
  distro.reasons[0] = typed("100% sure, %s %n");
  distro.reasons[3] = typed("last");

  return {
      {"Artist", artist, 0},
      {"Coder", coder, 0},
      {"Distro", distro, 0},
      {"ArtistAllEmpty", all_empty(Kind::artist), 529},
      {"CoderAllEmpty", all_empty(Kind::coder), 529},
      {"DistroAllEmpty", all_empty(Kind::distro), 547},
  };
}

class ApplicationFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(ApplicationFileTest, HoldsBannerLabelledAnswersHeadingAndReasons) {
  const FileCase& c = GetParam();
  ASSERT_EQ(kLongReason.size(), 69u);
  RunFolder folder;
  const RunResult run = folder.run(script_keys(c.application));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "") << "success shows nothing";
  const std::string name = file_name(c.application.kind);
  ASSERT_EQ(folder.entries(), std::vector<std::string>{name}) << "no temporary file is left";

  const std::string bytes = read_file(folder.cwd() / name);
  const std::string banner = banner_part();
  ASSERT_EQ(banner.size(), 1435u);
  ASSERT_GE(bytes.size(), banner.size());
  EXPECT_EQ(bytes.substr(0, banner.size()), banner);
  const std::string answers = bytes.substr(banner.size());
  EXPECT_EQ(answers, answers_part(c.application));
  if (c.answers_size != 0) {
    EXPECT_EQ(answers.size(), c.answers_size);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ApplicationFileTest, ::testing::ValuesIn(file_cases()),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(ApplicationFileReplace, OnlyTheKindsOwnFileIsReplaced) {
  RunFolder folder;
  write_file(folder.cwd() / "ARTIST.APP",
             "an older artist application, longer than the empty one will be... " +
                 std::string(3000, 'x'));
  write_file(folder.cwd() / "CODER.APP", "older coder\r\n");
  write_file(folder.cwd() / "DISTRO.APP", "older distro\r\n");
  const RunResult run = folder.run(script_keys(all_empty(Kind::artist)));
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(folder.entries(), (std::vector<std::string>{"ARTIST.APP", "CODER.APP", "DISTRO.APP"}));
  EXPECT_EQ(read_file(folder.cwd() / "ARTIST.APP"),
            banner_part() + answers_part(all_empty(Kind::artist)));
  EXPECT_EQ(read_file(folder.cwd() / "CODER.APP"), "older coder\r\n");
  EXPECT_EQ(read_file(folder.cwd() / "DISTRO.APP"), "older distro\r\n");
}

// What stands under the name is replaced by a new regular file whatever it was: a read-only
// file in a writable folder (the new one has the usual permissions), a link (its target stays).
TEST(ApplicationFileReplace, AReadOnlyFileOrALinkIsReplacedByARegularFile) {
  const std::string expected = banner_part() + answers_part(all_empty(Kind::artist));
  const mode_t umask_before = ::umask(022);
  {
    RunFolder folder;
    write_file(folder.cwd() / "ARTIST.APP", "older, read-only\r\n");
    fs::permissions(folder.cwd() / "ARTIST.APP", fs::perms::owner_read | fs::perms::group_read);
    ASSERT_EQ(folder.run(script_keys(all_empty(Kind::artist))).status, 0);
    EXPECT_EQ(read_file(folder.cwd() / "ARTIST.APP"), expected);
    EXPECT_EQ(fs::status(folder.cwd() / "ARTIST.APP").permissions(),
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                  fs::perms::others_read);
  }
  {
    RunFolder folder;
    write_file(folder.cwd() / "target.txt", "the link's target\r\n");
    fs::create_symlink("target.txt", folder.cwd() / "ARTIST.APP");
    ASSERT_EQ(folder.run(script_keys(all_empty(Kind::artist))).status, 0);
    EXPECT_FALSE(fs::is_symlink(folder.cwd() / "ARTIST.APP"));
    EXPECT_TRUE(fs::is_regular_file(folder.cwd() / "ARTIST.APP"));
    EXPECT_EQ(read_file(folder.cwd() / "ARTIST.APP"), expected);
    EXPECT_EQ(read_file(folder.cwd() / "target.txt"), "the link's target\r\n");
  }
  ::umask(umask_before);
}

// Ways a write fails that also hold for root (the test runs as root in CI, where permissions do
// not stop a write): the name taken by a folder, so that the rename over it fails; a size limit
// on the run's files, so that a write stops part-way, as on a full disk. A read-only folder is
// tried too where the permissions bind.
enum class Failure { name_is_a_folder, disk_full, read_only_folder };

struct FailureCase {
  const char* name;
  Failure failure;
  int error;  // the system's reason, as errno
};

class FailedWriteTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(FailedWriteTest, KeepsTheOlderFileAndReportsIt) {
  const FailureCase& c = GetParam();
  if (c.failure == Failure::read_only_folder && ::geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind root";
  RunFolder folder;
  const std::string older = "the older application\r\n";
  RunOptions options;
  options.keys = script_keys(all_empty(Kind::artist));
  std::vector<std::string> before_entries = {"ARTIST.APP"};
  switch (c.failure) {
    case Failure::name_is_a_folder:
      fs::create_directory(folder.cwd() / "ARTIST.APP");
      write_file(folder.cwd() / "ARTIST.APP" / "kept.txt", older);
      break;
    case Failure::disk_full:
      write_file(folder.cwd() / "ARTIST.APP", older);
      options.file_size_limit = 1024;  // the banner alone is larger
      options.end_shot = false;        // the outputs would meet the limit too
      options.trace = false;
      break;
    case Failure::read_only_folder:
      write_file(folder.cwd() / "ARTIST.APP", older);
      fs::permissions(folder.cwd(), fs::perms::owner_read | fs::perms::owner_exec);
      break;
  }

  const RunResult run = folder.run(options);
  fs::permissions(folder.cwd(), fs::perms::owner_all);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err,
            "appterm: cannot write ARTIST.APP: " + std::string(std::strerror(c.error)) + "\n");
  EXPECT_EQ(folder.entries(), before_entries) << "the temporary file is removed";
  if (c.failure == Failure::name_is_a_folder) {
    EXPECT_EQ(read_file(folder.cwd() / "ARTIST.APP" / "kept.txt"), older);
  } else {
    EXPECT_EQ(read_file(folder.cwd() / "ARTIST.APP"), older);
  }
  if (run.end) {
    EXPECT_EQ(run.end->font, "standard") << "the closing sequence runs before the report";
    EXPECT_TRUE(run.first("mode"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailedWriteTest,
    ::testing::Values(FailureCase{"NameIsAFolder", Failure::name_is_a_folder, EISDIR},
                      FailureCase{"DiskFull", Failure::disk_full, EFBIG},
                      FailureCase{"ReadOnlyFolder", Failure::read_only_folder, EACCES}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

// A signal that ends the process while the new file is being made safe on the disk (sent by a
// tracer as the first fsync starts): the older file stays and no temporary file is left.
TEST(ApplicationFileSignal, EndingSignalDuringTheWriteRemovesTheTemporaryFile) {
  const fs::path strace = "/usr/bin/strace";
  if (!fs::exists(strace)) GTEST_SKIP() << "strace is not installed";
  if (test_support::run_program(strace, {"-o", "/dev/null", "/bin/true"}, {}) != 0) {
    GTEST_SKIP() << "tracing is not allowed here";
  }
  for (const int sig : {SIGTERM, SIGHUP, SIGUSR1, SIGALRM}) {
    SCOPED_TRACE(strsignal(sig));
    RunFolder folder;
    const std::string older = "the older application\r\n";
    write_file(folder.cwd() / "ARTIST.APP", older);
    RunOptions options;
    options.keys = script_keys(all_empty(Kind::artist));
    options.end_shot = false;
    options.trace = false;
    options.through = {strace.string(),
                       "-o",
                       "/dev/null",
                       "-e",
                       "trace=fsync",
                       "-e",
                       "inject=fsync:signal=" + std::to_string(sig) + ":when=1"};
    const RunResult run = folder.run(options);
    EXPECT_EQ(run.status, 128 + sig) << run.err;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"ARTIST.APP"})
        << "the temporary file is removed";
    EXPECT_EQ(read_file(folder.cwd() / "ARTIST.APP"), older);
  }
}

}  // namespace
}  // namespace appterm_test
