// SPDX-License-Identifier: GPL-2.0-or-later
// bbsintro/main.cpp: the bbsintro binary: the intro on the front end that this machine offers.
#include "bbsintro/bbsintro.h"
#include "platform/machine/host.h"

int main(int argc, char** argv) { return pc::start_program(argc, argv, bbsintro::program_main); }
