// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/capabilities.cpp: the query bursts and the choice of strategies.
#include "platform/host/terminal/capabilities.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/host/terminal/terminfo.h"

namespace pc::terminal {
namespace {

// The entry we test the palette round trip on, and a colour no default palette has there.
constexpr int kSentinelIndex = 13;
constexpr Rgb16 kSentinel{0x1313, 0x5757, 0x9B9B};

bool near(Rgb16 a, Rgb16 b) {
  return (a.r >> 8) == (b.r >> 8) && (a.g >> 8) == (b.g >> 8) && (a.b >> 8) == (b.b >> 8);
}

std::string lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

bool contains(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// TERM says the Linux console, which prints most queries as text; inside tmux or screen it is
// they who answer.
bool claims_linux_console(const Environment& env) {
  return lower(env.term) == "linux" && !env.tmux && !env.screen;
}

// 24-bit colour known from the environment or the SGR read-back. tmux keeps 24-bit cells
// whatever the terminal outside it can show, and converts on the way out.
bool direct_known(const Environment& env, const Probe& probe) {
  const std::string term = lower(env.term);
  const std::string colorterm = lower(env.colorterm);
  return env.tmux || colorterm == "truecolor" || colorterm == "24bit" || probe.sgr_direct ||
         contains(term, "direct") || contains(term, "kitty") || contains(term, "foot") ||
         contains(term, "alacritty") || contains(term, "wezterm");
}

// One column if the terminal decodes UTF-8, two if it shows each byte; the row is the second so
// that the report (CSI 2 ; column R) is never taken for F3 with modifiers (CSI 1 ; mods R).
constexpr const char* kEncodingTest = "\x1b[2H\xc3\xa9\x1b[6n\x1b[2H\x1b[K";
constexpr const char* kSecondaryAttributes = "\x1b[>c";
constexpr const char* kPrimaryAttributes = "\x1b[c";

std::string main_queries(const Environment& env, bool encoding_test) {
  std::string q;
  for (int i = 0; i < 16; ++i)
    q += "\x1b]4;" + std::to_string(i) + ";?\x1b\\";  // the palette as it is
  if (encoding_test) q += kEncodingTest;
  q += "\x1b[?2026$p";                            // synchronized output
  q += "\x1b[?u";                                 // kitty keyboard flags
  if (!env.screen) {                              // screen would pass these strings on as text
    q += "\x1b[48:2:1:2:3m\x1bP$qm\x1b\\\x1b[m";  // does SGR keep a 24-bit colour?
    q += "\x1bP$q q\x1b\\";                       // the cursor's shape
  }
  q += kSecondaryAttributes;
  q += kPrimaryAttributes;
  return q;
}

std::string test_queries(const Environment& env, const Probe& probe) {
  std::string q;
  if (const std::optional<Rgb16>& was = probe.palette[kSentinelIndex]) {
    const std::string index = std::to_string(kSentinelIndex);
    char colour[32];
    std::snprintf(colour, sizeof colour, "rgb:%04x/%04x/%04x", was->r, was->g, was->b);
    q += "\x1b]4;" + index + ";rgb:13/57/9b\x1b\\";    // set the sentinel
    q += "\x1b]4;" + index + ";?\x1b\\";               // did it take?
    q += "\x1b]4;" + index + ";" + colour + "\x1b\\";  // the entry as it was
  }
  // Only where nothing else told: a terminal that does not know these names may complain.
  if (!env.screen && !direct_known(env, probe))
    q += "\x1bP+q5463\x1b\\\x1bP+q524742\x1b\\";  // termcap Tc, RGB
  if (!q.empty()) q += kPrimaryAttributes;
  return q;
}

}  // namespace

Environment read_environment() {
  Environment env;
  auto get = [](const char* name) {
    const char* v = std::getenv(name);
    return std::string(v ? v : "");
  };
  env.term = get("TERM");
  env.colorterm = get("COLORTERM");
  env.tmux = !get("TMUX").empty();
  env.screen = !get("STY").empty();
  env.cursor_style = has_cursor_style(env.term);
  if (locale_t loc = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    env.charset = nl_langinfo_l(CODESET, loc);
    freelocale(loc);
  } else {
    env.charset = "ANSI_X3.4-1968";
  }
  return env;
}

void Probe::take(const Reply& reply) {
  ++replies;
  switch (reply.kind) {
    case ReplyKind::PaletteColour: {
      if (testing_palette) {
        if (!test_colour) test_colour = reply.colour;
        break;
      }
      // Answers come in the order asked; tmux leaves the index out.
      const int index = reply.index >= 0 ? reply.index : palette_replies;
      ++palette_replies;
      if (index >= 0 && index < 16 && !palette[index]) palette[index] = reply.colour;
      break;
    }
    case ReplyKind::CursorPosition:
      if (!test_text_column) test_text_column = reply.value;
      break;
    case ReplyKind::ModeReport:
      if (reply.mode == 2026) sync_mode = reply.value;
      break;
    case ReplyKind::KittyFlags: kitty = true; break;
    case ReplyKind::SgrReport: sgr_direct = sgr_direct || reply.positive; break;
    case ReplyKind::CursorStyleReport:
      if (!cursor_style) cursor_style = reply.value;
      break;
    case ReplyKind::TermcapReport: termcap_direct = termcap_direct || reply.positive; break;
    case ReplyKind::SecondaryAttributes:
      if (!terminal_id) terminal_id = reply.value;
      break;
    case ReplyKind::DeviceAttributes:
      if (!finished) ++answered;
      finished = true;
      break;
    case ReplyKind::Other: break;
  }
}

std::string next_queries(const Environment& env, Probe& probe) {
  if (probe.answered < probe.asked) return "";
  std::string q;
  Probe::Stage stage = Probe::Stage::None;
  switch (probe.stage) {
    case Probe::Stage::None:
      if (claims_linux_console(env)) {
        q = std::string(kEncodingTest) + kSecondaryAttributes + kPrimaryAttributes;
        stage = Probe::Stage::ConsoleCheck;
      } else {
        q = main_queries(env, true);
        stage = Probe::Stage::Main;
      }
      break;
    case Probe::Stage::ConsoleCheck:
      if (probe.terminal_id) {  // not the console: a terminal that merely says it is
        q = main_queries(env, false);
        stage = Probe::Stage::Main;
      }
      break;
    case Probe::Stage::Main:
      q = test_queries(env, probe);
      stage = Probe::Stage::Test;
      probe.testing_palette = true;
      break;
    case Probe::Stage::Test: break;
  }
  if (q.empty()) return q;
  probe.stage = stage;
  ++probe.asked;
  probe.finished = false;
  return q;
}

Capabilities decide(const Environment& env, const Probe& probe) {
  Capabilities caps;
  caps.tmux = env.tmux;
  caps.sync = probe.sync_mode && (*probe.sync_mode == 1 || *probe.sync_mode == 2);
  caps.kitty = probe.kitty;

  // What the terminal decodes where it showed it, else what the locale says.
  const std::string charset = lower(env.charset);
  const bool locale_utf8 = charset == "utf-8" || charset == "utf8";
  const bool locale_cp437 = charset == "ibm437" || charset == "cp437" || charset == "437";
  const bool locale_latin1 = charset == "iso-8859-1" || charset == "iso8859-1" ||
                             charset == "iso-8859-15" || charset == "iso8859-15";
  const int column = probe.test_text_column.value_or(locale_utf8 ? 2 : 3);
  if (column == 2) {
    caps.output = OutputCharset::Utf8;
    caps.input = InputCharset::Utf8;
  } else if (column == 3 && locale_cp437) {
    caps.output = OutputCharset::Cp437;
    caps.input = InputCharset::Cp437;
  } else {
    caps.output = column == 3 && locale_latin1 ? OutputCharset::Latin1 : OutputCharset::Ascii;
    caps.input = InputCharset::Latin1;
  }

  const bool palette_works = probe.test_colour && near(*probe.test_colour, kSentinel);
  // The console answers DA1 and not DA2; what TERM says alone decides nothing.
  const bool linux_console = claims_linux_console(env) && probe.answered > 0 && !probe.terminal_id;
  const bool direct = direct_known(env, probe) || probe.termcap_direct;
  if (palette_works)
    caps.colour = ColourMode::Palette;
  else if (linux_console)
    caps.colour = ColourMode::LinuxPalette;
  else if (direct)
    caps.colour = ColourMode::Direct;
  else
    caps.colour = ColourMode::Indexed256;
  caps.scroll_up_down = !linux_console && !env.screen;
  caps.ask_resize = probe.terminal_id == 41 && !env.tmux && !env.screen;
  caps.cursor_style = !linux_console && (probe.cursor_style || env.cursor_style || env.tmux);
  caps.cursor_style_back = probe.cursor_style.value_or(0);
  caps.standing_colour = direct ? ColourMode::Direct : ColourMode::Indexed256;
  caps.user_palette = probe.palette;
  return caps;
}

}  // namespace pc::terminal
