// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/capabilities.h: what the terminal can do, from one burst of queries and
// the environment.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/host/terminal/glyphs.h"
#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/reply_parser.h"

namespace pc::terminal {

enum class ColourMode : uint8_t {
  Palette,       // 16 indexed colours, the DAC carried by OSC 4
  LinuxPalette,  // the same on the Linux console, through its own palette sequence
  Direct,        // 24-bit colour for every cell
  Indexed256,    // the 256-colour cube
};

struct Environment {
  std::string term;       // TERM
  std::string colorterm;  // COLORTERM
  bool tmux = false;      // TMUX set
  bool screen = false;    // STY set
  std::string charset;    // the locale's character set (nl_langinfo CODESET)
};

Environment read_environment();

// The answers gathered from the queries: a first burst, then, where the terminal told its
// palette, a second that tries setting an entry.
struct Probe {
  std::array<std::optional<Rgb16>, 16> palette;  // the terminal's entries as they were
  int palette_replies = 0;
  bool testing_palette = false;      // the answers now come from the second burst
  std::optional<Rgb16> test_colour;  // the entry read back after our colour was set
  std::optional<int> sync_mode;      // DECRPM value for mode 2026
  bool kitty = false;
  bool sgr_direct = false;              // DECRQSS gave our 24-bit colour back
  bool termcap_direct = false;          // XTGETTCAP knows Tc or RGB
  std::optional<int> test_text_column;  // where our two-byte UTF-8 character left the cursor
  bool finished = false;                // DA1 arrived
  int replies = 0;

  void take(const Reply& reply);
};

struct Capabilities {
  ColourMode colour = ColourMode::Indexed256;
  // Where the picture goes when the palette is given back: 24-bit where the terminal has it.
  ColourMode standing_colour = ColourMode::Indexed256;
  std::array<std::optional<Rgb16>, 16> user_palette;
  bool sync = false;
  bool kitty = false;
  bool scroll_up_down = true;  // SU and SD: not on the Linux console, nor (to be safe) in screen
  OutputCharset output = OutputCharset::Utf8;
  InputCharset input = InputCharset::Utf8;
  bool tmux = false;
};

// The first burst of queries, ending with DA1: the 16 palette entries, the text encoding the
// terminal decodes (a two-byte UTF-8 character at the start of the line, then the cursor's
// position; the line is erased again), the modes. The Linux console and screen get only what
// they cannot print as text.
std::string probe_queries(const Environment& env);
// The second burst, after the first's answers: our colour set on one entry and read back, the
// entry put back as it was read, DA1. Empty where the terminal did not tell that entry.
std::string palette_test_queries(const Probe& probe);
// How long to wait for the end of the answers.
constexpr int kProbeTimeout_ms = 300;

Capabilities decide(const Environment& env, const Probe& probe);

}  // namespace pc::terminal
