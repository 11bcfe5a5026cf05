// SPDX-License-Identifier: GPL-2.0-or-later
// groupintro/groupintro.h: the group intro: slide show, bouncing tagline, credits.
#pragma once

namespace groupintro {

int program_main();
void bounce_tagline();

}  // namespace groupintro
