// SPDX-License-Identifier: GPL-2.0-or-later
// tests/programs/runner/test_programs.h: the test suite's own programs for headless-run.
#pragma once

namespace runner_test {

int screen_program();
int key_log_program();
int port_log_program();
int file_program();
int forever_program();
int tone_program();
int one_key_program();

}  // namespace runner_test
