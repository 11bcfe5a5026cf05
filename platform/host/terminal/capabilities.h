// platform/host/terminal/capabilities.h: what the terminal can do, from one burst of queries and
// the environment.
#pragma once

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

// The answers gathered from the burst.
struct Probe {
  std::optional<Rgb16> colour_before;  // the sentinel entry before our change
  std::optional<Rgb16> colour_after;   // and after it
  std::optional<int> sync_mode;        // DECRPM value for mode 2026
  bool kitty = false;
  bool sgr_direct = false;             // DECRQSS gave our 24-bit colour back
  bool termcap_direct = false;         // XTGETTCAP knows Tc or RGB
  bool finished = false;               // DA1 arrived
  int replies = 0;

  void take(const Reply& reply);
};

struct Capabilities {
  ColourMode colour = ColourMode::Indexed256;
  bool sync = false;
  bool kitty = false;
  OutputCharset output = OutputCharset::Utf8;
  InputCharset input = InputCharset::Utf8;
  bool tmux = false;
};

// The queries, ending with DA1; the sentinel palette entry is put back within the burst. The Linux
// console and screen get only what they cannot print as text.
std::string probe_queries(const Environment& env);
// How long to wait for the end of the answers.
constexpr int kProbeTimeout_ms = 300;

Capabilities decide(const Environment& env, const Probe& probe);

}  // namespace pc::terminal
