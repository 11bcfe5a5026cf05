// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/capabilities.h: what the terminal can do, from a few bursts of queries
// and the environment.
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
  std::string term;           // TERM
  std::string colorterm;      // COLORTERM
  bool tmux = false;          // TMUX set
  bool screen = false;        // STY set
  std::string charset;        // the locale's character set (nl_langinfo CODESET)
  bool cursor_style = false;  // TERM's terminfo entry sets the cursor's shape (Ss)
};

Environment read_environment();

// The answers gathered from the queries, burst by burst (see next_queries).
struct Probe {
  enum class Stage : uint8_t { None, ConsoleCheck, Main, Test };
  Stage stage = Stage::None;    // the last burst asked
  int asked = 0, answered = 0;  // bursts sent, bursts whose DA1 came back

  std::array<std::optional<Rgb16>, 16> palette;  // the terminal's entries as they were
  int palette_replies = 0;
  bool testing_palette = false;      // the answers now come from the second burst
  std::optional<Rgb16> test_colour;  // the entry read back after our colour was set
  std::optional<int> sync_mode;      // DECRPM value for mode 2026
  bool kitty = false;
  bool sgr_direct = false;              // DECRQSS gave our 24-bit colour back
  bool termcap_direct = false;          // XTGETTCAP knows Tc or RGB
  std::optional<int> test_text_column;  // where our two-byte UTF-8 character left the cursor
  std::optional<int> cursor_style;      // DECRQSS: the cursor's shape, as DECSCUSR numbers it
  std::optional<int> terminal_id;       // DA2's first number: 41 xterm, 84 tmux, 83 screen...
  bool finished = false;                // the DA1 of the last burst arrived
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
  bool ask_resize = false;     // a window operation grows the terminal (xterm)
  bool cursor_style = false;   // DECSCUSR shows the cursor's shape
  int cursor_style_back = 0;   // the shape the terminal had (0: its default)
  OutputCharset output = OutputCharset::Utf8;
  InputCharset input = InputCharset::Utf8;
  bool tmux = false;
};

// The next burst of queries, each ending with DA1, which every terminal answers, after its
// answers were taken; empty when there is nothing more to ask, or the last burst went unanswered.
//  - Main: the 16 palette entries, the text encoding the terminal decodes (a two-byte UTF-8
//    character at the start of row 2, then the cursor's position; the row is erased again), the
//    modes, the cursor's shape, DA2. screen gets no string sequences, which it would print.
//  - First, where TERM says the Linux console: only what the console takes silently (the
//    encoding test, DA2, DA1). The console does not answer DA2; any other terminal goes on with
//    the main burst.
//  - Test, after the main burst: our colour set on one entry, read back and put back as it was
//    read (where the terminal told that entry); the termcap's 24-bit entries, asked only where
//    nothing else told whether the terminal has 24-bit colour.
std::string next_queries(const Environment& env, Probe& probe);
// How long to wait for a burst's DA1: long enough for a slow link; only a terminal that answers
// nothing waits this long.
constexpr int kReplyLimit_ms = 2000;

Capabilities decide(const Environment& env, const Probe& probe);

}  // namespace pc::terminal
