// SPDX-License-Identifier: GPL-2.0-or-later
// bbsintro/bbsintro.h: the board advertisement intro, its one entry point.
#pragma once

namespace bbsintro {

// Runs the intro from the mode set to the closing credits; returns the exit status.
int program_main();

}  // namespace bbsintro
