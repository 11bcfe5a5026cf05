// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/web_start.cpp: starts a program in the browser: the gate, then the run in the
// in-memory folder with standard output on the screen, as on a DOS console.
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/host/web/web_files.h"
#include "platform/host/web/web_host.h"
#include "platform/machine/host.h"
#include "platform/machine/machine.h"

namespace pc {

int start_program(int argc, char** argv, int (*entry)()) {
  ::mkdir(web::kProgramFolder, 0755);
  ::chdir(web::kProgramFolder);
  // The page names the program in the worker's first argument.
  const std::string_view program = argc > 1 ? argv[1] : "";
  auto host = web::open_web_host();
  host->run_gate(program);
  Machine machine(*host);
  machine.set_stdout(StdoutTarget::Screen, 1);
  return machine.run(entry);
}

}  // namespace pc
