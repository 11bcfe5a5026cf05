// tools/headless-run/main.cpp: headless-run over the programs of this build.
#include <span>

#include "tools/headless-run/headless_run.h"

namespace headless_run {
extern const std::span<const Program> kPrograms;
}

int main(int argc, char** argv) { return headless_run::main(argc, argv, headless_run::kPrograms); }
