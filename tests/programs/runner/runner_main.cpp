// SPDX-License-Identifier: GPL-2.0-or-later
// tests/programs/runner/runner_main.cpp: headless-run's own code over the test programs instead of
// the real ones.
#include "tests/programs/runner/test_programs.h"
#include "tools/headless-run/headless_run.h"

namespace {
constexpr headless_run::Program kTestPrograms[] = {
    {"screen", &runner_test::screen_program},    {"keylog", &runner_test::key_log_program},
    {"portlog", &runner_test::port_log_program}, {"file", &runner_test::file_program},
    {"forever", &runner_test::forever_program},  {"tone", &runner_test::tone_program},
    {"onekey", &runner_test::one_key_program},
};
}  // namespace

int main(int argc, char** argv) { return headless_run::main(argc, argv, kTestPrograms); }
