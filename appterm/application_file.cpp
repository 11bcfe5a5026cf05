// SPDX-License-Identifier: GPL-2.0-or-later
// appterm/application_file.cpp: the application file: banner, labelled answers, heading, reasons.
#include <cstdint>
#include <cstring>

#include "appterm/appterm.h"
#include "assets/appterm_assets.h"
#include "platform/machine/pc.h"

namespace appterm {
namespace {

const char* const file_names[3] = {"CODER.APP", "DISTRO.APP", "ARTIST.APP"};

// A label is padded to 20 characters and followed by ": "; its value is cut and padded to width.
struct LabelledLine {
  const char* label;
  int16_t width;
};

const LabelledLine member_lines[10] = {
    {"handle", 20},           {"real name", 20},    {"phone", 12},
    {"data phone", 12},       {"inet address", 45}, {"address", 45},
    {"years in da scene", 2}, {"type", 10},         {"qauntity", 2},
    {"average time", 10},
};

const LabelledLine distro_lines[10] = {
    {"handle", 20},           {"real name", 20},      {"nodes", 12},
    {"bbs phone", 12},        {"inet address", 45},   {"address", 45},
    {"years board is up", 2}, {"theme of board", 10}, {"bbs name", 20},
    {"baud rate", 10},
};

const int16_t label_width = 20;
const int16_t reason_min_width = 17;
const int16_t reason_max_width = 69;

// The longest line is a reason of 69 characters; the heading holds at most a 20-character handle.
char line[128];
int16_t line_length;

char temp_name[16];
bool write_failed;
char failed_name[16];
char failure_reason[160];
int file_handle = -1;

void start_line() { line_length = 0; }

// printf's %-MIN.MAXs: at most max characters of the value, up to its first 0, then blanks up to
// min.
void append_text(const char* value, int16_t min_width, int16_t max_width) {
  int16_t count = 0;
  while (count < max_width && value[count] != 0) line[line_length++] = value[count++];
  while (count < min_width) {
    line[line_length++] = ' ';
    count++;
  }
}

void append_whole(const char* value) {
  while (*value != 0) line[line_length++] = *value++;
}

// The system's reason is copied at once: later calls (the clean-up) would overwrite it.
void fail_with_reason() {
  write_failed = true;
  std::strncpy(failure_reason, dos_error_text(), sizeof failure_reason - 1);
}

// Ends the line with CR LF and writes it; the first failure is kept and later lines are skipped.
void write_line() {
  line[line_length++] = '\r';
  line[line_length++] = '\n';
  if (write_failed) return;
  if (!dos_write(file_handle, line, (size_t)line_length)) fail_with_reason();
}

void write_empty_line() {
  start_line();
  write_line();
}

}  // namespace

void write_application_file(ApplicationKind kind, const Answers& answers) {
  const int16_t kind_index = static_cast<int16_t>(kind);
  const LabelledLine* labels = kind == ApplicationKind::distro ? distro_lines : member_lines;
  const char* const values[10] = {
      answers.handle,          answers.real_name,       answers.kind_answers[0],
      answers.kind_answers[1], answers.inet_address,    answers.address,
      answers.kind_answers[2], answers.kind_answers[3], answers.kind_answers[4],
      answers.kind_answers[5],
  };

  write_failed = false;
  std::memset(failure_reason, 0, sizeof failure_reason);
  std::strncpy(failed_name, file_names[kind_index], sizeof failed_name - 1);

  // A new file beside the old one, renamed over it only once all of it is written and kept.
  file_handle = dos_create_temp(temp_name, sizeof temp_name);
  if (file_handle < 0) {
    fail_with_reason();
    return;
  }

  for (const char* banner_row : application_banner) {
    start_line();
    append_whole(banner_row);
    write_line();
  }
  write_empty_line();

  for (int i = 0; i < 10; i++) {
    start_line();
    append_text(labels[i].label, label_width, label_width);
    append_whole(": ");
    append_text(values[i], labels[i].width, labels[i].width);
    write_line();
  }

  write_empty_line();
  start_line();
  append_whole("-- Why Does ");
  append_text(answers.handle, 0, 20);
  append_whole(" Want In Kelvra??");
  write_line();
  write_empty_line();

  for (const char* reason : answers.reasons) {
    start_line();
    append_text(reason, reason_min_width, reason_max_width);
    write_line();
  }

  const bool closed = dos_close(file_handle);
  if (!closed && !write_failed) fail_with_reason();
  file_handle = -1;
  if (!write_failed && !dos_rename(temp_name, file_names[kind_index])) fail_with_reason();
  if (write_failed) dos_delete(temp_name);
}

bool report_file_failure() {
  if (!write_failed) return false;
  static char message[220];
  std::strcpy(message, "appterm: cannot write ");
  std::strcat(message, failed_name);
  std::strcat(message, ": ");
  std::strncat(message, failure_reason, sizeof message - std::strlen(message) - 1);
  dos_write_stderr(message);
  return true;
}

}  // namespace appterm
