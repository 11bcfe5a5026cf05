// SPDX-License-Identifier: GPL-2.0-or-later
// groupintro/main.cpp: the groupintro program file: starts the intro on the host that fits.
#include "groupintro/groupintro.h"
#include "platform/machine/host.h"

int main(int argc, char** argv) { return pc::start_program(argc, argv, groupintro::program_main); }
