// SPDX-License-Identifier: GPL-2.0-or-later
// programs/program_table.cpp: the table of the three programs.
#include "programs/program_table.h"

#include "appterm/appterm.h"
#include "bbsintro/bbsintro.h"
#include "groupintro/groupintro.h"

namespace programs {

namespace {

// A new program is one more row here and its <name>_program library in CMakeLists.txt.
constexpr Program kPrograms[] = {
    {"appterm", &appterm::program_main},
    {"groupintro", &groupintro::program_main},
    {"bbsintro", &bbsintro::program_main},
};

}  // namespace

std::span<const Program> program_table() { return kPrograms; }

}  // namespace programs
