// SPDX-License-Identifier: GPL-2.0-or-later
// programs/program_table.h: the programs by name, for what can start any of them (headless-run,
// the web build's one program file). Only this table knows the programs; hosts never do.
#pragma once

#include <span>
#include <string_view>

namespace programs {

struct Program {
  std::string_view name;
  int (*entry)();
};

// appterm, groupintro and bbsintro, in that order.
std::span<const Program> program_table();

// The program of that name in a table, or null. Inline, so that a table of other programs (the
// test runner's) does not pull in the real ones.
inline const Program* find_program(std::span<const Program> table, std::string_view name) {
  for (const Program& p : table) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

}  // namespace programs
