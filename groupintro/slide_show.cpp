// SPDX-License-Identifier: GPL-2.0-or-later
// groupintro/slide_show.cpp: the main sequence: five slides behind fades, the tagline, the credits.
#include <cstring>

#include "assets/groupintro_assets.h"
#include "groupintro/groupintro.h"
#include "kit/palette.h"
#include "kit/screen.h"
#include "platform/machine/pc.h"

namespace groupintro {
namespace {

const char credit_lines[] =
    "zorb-tro coded by grey marshal\r\n"
    "ansis by amber sickle\r\n";

// Pictures are drawn while the palette hides them; the fade after brings them up.
void show_slide_from(const Palette hide_with, int slide) {
  fade_palette(1, hide_with);
  console_clear();
  show_screen(slide_images[slide - 1]);
  fade_palette(1, saved_palette);
}

}  // namespace

int program_main() {
  capture_palettes();

  show_slide_from(black_palette, 1);
  delay_ms(750);
  show_slide_from(black_palette, 3);
  delay_ms(500);
  show_slide_from(black_palette, 4);
  delay_ms(500);
  show_slide_from(black_palette, 2);
  fade_palette(1, white_palette);
  fade_palette(1, saved_palette);

  bounce_tagline();

  show_slide_from(white_palette, 5);
  delay_ms(7500);

  fade_palette(1, black_palette);
  console_clear();
  const bool written = dos_write_stdout(credit_lines, std::strlen(credit_lines));
  // Copied at once: a later DOS call would replace the system's reason.
  static char reason[160];
  if (!written) std::strncpy(reason, dos_error_text(), sizeof reason - 1);
  fade_palette(1, saved_palette);

  if (!written) {
    // Credits that never arrived are reported rather than passed off as a clean run.
    static char message[220];
    std::strcpy(message, "groupintro: cannot write the credits to standard output: ");
    std::strncat(message, reason, sizeof message - std::strlen(message) - 1);
    dos_write_stderr(message);
    return 1;
  }
  return 0;
}

}  // namespace groupintro
