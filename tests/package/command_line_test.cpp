// SPDX-License-Identifier: GPL-2.0-or-later
// tests/package/command_line_test.cpp: --help, -h and --version of the programs and headless-run.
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

struct AnswerCase {
  const char* binary;
  std::vector<std::string> args;
  std::string out_starts;  // what standard output begins with
};

class CommandLineTest : public ::testing::TestWithParam<AnswerCase> {};

// Each answers on standard output before any host opens, whatever other arguments stand around
// the option, with the project's version.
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
  EXPECT_THAT(out, HasSubstr(KELVRA_VERSION));
  EXPECT_EQ(test_support::read_file(redirect.err), "");
}

const std::string kVersionLine = std::string(" (Kelvra) ") + KELVRA_VERSION + "\n";

INSTANTIATE_TEST_SUITE_P(
    Options, CommandLineTest,
    ::testing::Values(AnswerCase{"appterm", {"--help"}, "Usage: appterm [--help | --version]\n"},
                      AnswerCase{"groupintro", {"-h"}, "Usage: groupintro [--help | --version]\n"},
                      AnswerCase{"bbsintro",
                                 {"x", "--help", "--version"},
                                 "Usage: bbsintro [--help | --version]\n"},
                      AnswerCase{"appterm", {"--version"}, "appterm" + kVersionLine},
                      AnswerCase{"groupintro", {"extra", "--version"}, "groupintro" + kVersionLine},
                      AnswerCase{"bbsintro", {"--version", "-h"}, "bbsintro" + kVersionLine},
                      AnswerCase{"headless-run", {"--version"}, "headless-run" + kVersionLine}));

TEST(CommandLineFailure, AnUnwritableStandardOutputIsReported) {
  test_support::TestFolder folder("command-line-");
  test_support::ToolRedirect redirect;
  redirect.out = "/dev/full";
  redirect.err = folder / "err.txt";
  EXPECT_EQ(test_support::run_program(std::string(KELVRA_BIN_DIR) + "/groupintro", {"--version"},
                                      redirect),
            1);
  EXPECT_THAT(test_support::read_file(redirect.err), StartsWith("standard output: "));
}

}  // namespace
