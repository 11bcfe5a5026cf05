// SPDX-License-Identifier: GPL-2.0-or-later
// appterm/main.cpp: the appterm program file: starts the application terminal on the host that
// fits.
#include "appterm/appterm.h"
#include "platform/machine/host.h"

int main(int argc, char** argv) { return pc::start_program(argc, argv, appterm::program_main); }
