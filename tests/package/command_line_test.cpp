// SPDX-License-Identifier: GPL-2.0-or-later
// tests/package/command_line_test.cpp: --help, -h and --version of the programs and the tools.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/headless_run.h"
#include "tests/support/test_folder.h"

namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Runs the built binaries with their outputs redirected, then checks exit status and text. The
// parameterised test takes one case at a time, from a hand-written list for the programs and a
// generated one for the tools. Two plain tests loop over binaries instead, one for the licence
// text and one for a standard output that cannot be written.
struct AnswerCase {
  const char* binary;
  std::vector<std::string> args;
  std::string out_starts;  // what standard output begins with
  // False for the tools' --help, whose text need not hold the version; a case that leaves the
  // field out demands it.
  bool shows_version = true;
};

class CommandLineTest : public ::testing::TestWithParam<AnswerCase> {};

// Each answers on standard output before any host opens, whatever other arguments stand around
// the option; the programs' help and every --version with the project's version.
TEST_P(CommandLineTest, AnswersAndEndsWithStatusZero) {
  const AnswerCase& c = GetParam();
  test_support::TestFolder folder("command-line-");
  test_support::ToolRedirect redirect;
  redirect.out = folder / "out.txt";
  redirect.err = folder / "err.txt";
  const int status =
      test_support::run_program(std::string(KELVRA_BIN_DIR) + "/" + c.binary, c.args, redirect);
  EXPECT_EQ(status, 0);
  const std::string out = test_support::read_file(redirect.out);
  EXPECT_THAT(out, StartsWith(c.out_starts));
  if (c.shows_version) {
    EXPECT_THAT(out, HasSubstr(KELVRA_VERSION));
  }
  // A successful answer must leave standard error empty, so a stray warning fails the case too.
  EXPECT_EQ(test_support::read_file(redirect.err), "");
}

// Begins with a space, so that a binary's name put straight in front gives the whole first line.
const std::string kVersionLine = std::string(" (Kelvra) ") + KELVRA_VERSION + "\n";

// Of two options the first wins: bbsintro given --version then -h must answer with the version
// line, and given x, --help, --version with its usage.
INSTANTIATE_TEST_SUITE_P(
    Programs, CommandLineTest,
    ::testing::Values(AnswerCase{"appterm", {"--help"}, "Usage: appterm [--help | --version]\n"},
                      AnswerCase{"groupintro", {"-h"}, "Usage: groupintro [--help | --version]\n"},
                      AnswerCase{"bbsintro",
                                 {"x", "--help", "--version"},
                                 "Usage: bbsintro [--help | --version]\n"},
                      AnswerCase{"appterm", {"--version"}, "appterm" + kVersionLine},
                      AnswerCase{"groupintro", {"extra", "--version"}, "groupintro" + kVersionLine},
                      AnswerCase{"bbsintro", {"--version", "-h"}, "bbsintro" + kVersionLine}));

const char* const kTools[] = {"headless-run", "asset-compile", "asset-view",      "font-convert",
                              "hsc-compose",  "hsc-embed",     "picture-convert", "sauce-append"};

// Each tool answers --version with its name and the version, and --help with its usage.
std::vector<AnswerCase> tool_cases() {
  std::vector<AnswerCase> cases;
  for (const char* tool : kTools) {
    cases.push_back({tool, {"--version"}, tool + kVersionLine});
    // The space after the name keeps a longer name with the same beginning from matching.
    cases.push_back({tool, {"--help"}, std::string("Usage: ") + tool + " ", false});
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Tools, CommandLineTest, ::testing::ValuesIn(tool_cases()));

// --version names the copyright holder and the licence, as GNU programs do.
TEST(CommandLineVersion, NamesTheLicence) {
  test_support::TestFolder folder("command-line-");
  std::vector<std::string> binaries = {"appterm", "groupintro", "bbsintro"};
  binaries.insert(binaries.end(), std::begin(kTools), std::end(kTools));
  for (const std::string& binary : binaries) {
    test_support::ToolRedirect redirect;
    redirect.out = folder / "out.txt";
    redirect.err = folder / "err.txt";
    // A failed run ends the whole test here, while a failed text check below still lets the next
    // binary be tried.
    ASSERT_EQ(test_support::run_program(std::string(KELVRA_BIN_DIR) + "/" + binary, {"--version"},
                                        redirect),
              0)
        << binary;
    const std::string out = test_support::read_file(redirect.out);
    // The newlines at both ends require the notice to fill a line of its own, after the version
    // line.
    EXPECT_THAT(out, HasSubstr("\nCopyright (C) 2026 The Kelvra developers\n")) << binary;
    EXPECT_THAT(out, HasSubstr("\nLicense GPLv2+: GNU GPL version 2 or later <")) << binary;
    EXPECT_THAT(out, HasSubstr("There is NO WARRANTY")) << binary;
  }
}

TEST(CommandLineFailure, AnUnwritableStandardOutputIsReported) {
  test_support::TestFolder folder("command-line-");
  for (const char* binary : {"groupintro", "headless-run", "asset-view"}) {
    test_support::ToolRedirect redirect;
    // On Linux every write to this device fails with ENOSPC, so the answer is lost and the status
    // must be 1.
    redirect.out = "/dev/full";
    redirect.err = folder / "err.txt";
    EXPECT_EQ(test_support::run_program(std::string(KELVRA_BIN_DIR) + "/" + binary, {"--version"},
                                        redirect),
              1)
        << binary;
    EXPECT_THAT(test_support::read_file(redirect.err), StartsWith("standard output: ")) << binary;
  }
}

}  // namespace
