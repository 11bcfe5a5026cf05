// platform/host/web/web_main.cpp: the browser's one program file, holding all three programs, so
// a visitor downloads the machine once: the page names the program to run.
#include <string_view>

#include "appterm/appterm.h"
#include "bbsintro/bbsintro.h"
#include "groupintro/groupintro.h"
#include "platform/host/host.h"

namespace {

struct Program {
  std::string_view name;
  int (*entry)();
};

constexpr Program kPrograms[] = {
    {"appterm", appterm::program_main},
    {"groupintro", groupintro::program_main},
    {"bbsintro", bbsintro::program_main},
};

}  // namespace

int main(int argc, char** argv) {
  const std::string_view name = argc > 1 ? argv[1] : "";
  for (const Program& p : kPrograms) {
    if (p.name == name) return pc::start_program(argc, argv, p.entry);
  }
  return 2;  // the page asked for no program of ours
}
