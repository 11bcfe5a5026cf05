// SPDX-License-Identifier: GPL-2.0-or-later
// tools/headless-run/main.cpp: headless-run over the programs of the program table.
#include "programs/program_table.h"
#include "tools/headless-run/headless_run.h"

int main(int argc, char** argv) {
  return headless_run::main(argc, argv, programs::program_table());
}
