// SPDX-License-Identifier: GPL-2.0-or-later
// programs/web_main.cpp: the browser's one program file, holding every program of the table on
// the web host, so a visitor downloads the machine once: the page names the program to run.
#include <string_view>

#include "platform/machine/host.h"
#include "programs/program_table.h"

int main(int argc, char** argv) {
  const std::string_view name = argc > 1 ? argv[1] : "";
  const programs::Program* program = programs::find_program(programs::program_table(), name);
  if (program == nullptr) return 2;  // the page asked for no program of ours
  return pc::start_program(argc, argv, program->entry);
}
