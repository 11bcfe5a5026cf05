// SPDX-License-Identifier: GPL-2.0-or-later
// appterm/appterm.h: the application terminal: main menu, the scripted application, its file.
#pragma once

#include <cstdint>

namespace appterm {

// In the order of the main menu: index 0, 1 and 2 stand for these kinds.
enum class ApplicationKind : int16_t { coder, distro, artist };

// One application's answers, each a zero-terminated text no longer than its field's width.
struct Answers {
  char handle[21];
  char real_name[21];
  char age[3];
  char inet_address[41];
  char address[36];
  char kind_answers[6][21];  // entries 1 to 6 at 0 to 5; only entry 5 of the distro kind takes 20
  char reasons[4][70];
};

int program_main();

int16_t run_menu();

void run_application(ApplicationKind kind);
void clear_question_box();
void clear_answer_box();

// Writes the kind's file in the current directory through a temporary file renamed over the old
// one, so a failed write loses no older file. A failure is kept for report_file_failure.
void write_application_file(ApplicationKind kind, const Answers& answers);
// After the closing screens: one line on standard error when the file could not be written.
// True when there was such a failure.
bool report_file_failure();

}  // namespace appterm
