// tools/headless-run/main.cpp: headless-run over the three programs.
#include "appterm/appterm.h"
#include "bbsintro/bbsintro.h"
#include "groupintro/groupintro.h"
#include "tools/headless-run/headless_run.h"

namespace {

// A new program is one more row here and its <name>_program library in CMakeLists.txt.
const headless_run::Program kPrograms[] = {
    {"appterm", &appterm::program_main},
    {"groupintro", &groupintro::program_main},
    {"bbsintro", &bbsintro::program_main},
};

}  // namespace

int main(int argc, char** argv) { return headless_run::main(argc, argv, kPrograms); }
