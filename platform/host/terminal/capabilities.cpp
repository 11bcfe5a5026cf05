// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/capabilities.cpp: the query burst and the choice of strategies.
#include "platform/host/terminal/capabilities.h"

#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
    case ReplyKind::TermcapReport: termcap_direct = termcap_direct || reply.positive; break;
    case ReplyKind::DeviceAttributes: finished = true; break;
    case ReplyKind::Other: break;
  }
}

std::string probe_queries(const Environment& env) {
  std::string q;
  if (lower(env.term) == "linux" && !env.tmux && !env.screen) return "\x1b[c";
  for (int i = 0; i < 16; ++i)
    q += "\x1b]4;" + std::to_string(i) + ";?\x1b\\";  // the palette as it is
  q += "\r\xc3\xa9\x1b[?6n\r\x1b[K";                  // one column if UTF-8, two if 8-bit
  q += "\x1b[?2026$p";                                // synchronized output
  q += "\x1b[?u";                                     // kitty keyboard flags
  if (!env.screen) {                                  // screen would pass these strings on as text
    q += "\x1b[48:2:1:2:3m\x1bP$qm\x1b\\\x1b[m";      // does SGR keep a 24-bit colour?
    q += "\x1bP+q5463\x1b\\\x1bP+q524742\x1b\\";      // termcap Tc, RGB
  }
  q += "\x1b[c";  // DA1: the end
  return q;
}

std::string palette_test_queries(const Probe& probe) {
  const std::optional<Rgb16>& was = probe.palette[kSentinelIndex];
  if (!was) return "";
  const std::string index = std::to_string(kSentinelIndex);
  char colour[32];
  std::snprintf(colour, sizeof colour, "rgb:%04x/%04x/%04x", was->r, was->g, was->b);
  return "\x1b]4;" + index +
         ";rgb:13/57/9b\x1b\\"  // set the sentinel
         "\x1b]4;" +
         index +
         ";?\x1b\\"  // did it take?
         "\x1b]4;" +
         index + ";" + colour +
         "\x1b\\"  // the entry as it was
         "\x1b[c";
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

  const std::string term = lower(env.term);
  const bool palette_works = probe.test_colour && near(*probe.test_colour, kSentinel);
  const bool linux_console = term == "linux" && !env.tmux && !env.screen;
  const std::string colorterm = lower(env.colorterm);
  // tmux keeps 24-bit cells whatever the terminal outside it can show, and converts on the way out.
  const bool direct = env.tmux || colorterm == "truecolor" || colorterm == "24bit" ||
                      probe.sgr_direct || probe.termcap_direct || contains(term, "direct") ||
                      contains(term, "kitty") || contains(term, "foot") ||
                      contains(term, "alacritty") || contains(term, "wezterm");
  if (palette_works)
    caps.colour = ColourMode::Palette;
  else if (linux_console)
    caps.colour = ColourMode::LinuxPalette;
  else if (direct)
    caps.colour = ColourMode::Direct;
  else
    caps.colour = ColourMode::Indexed256;
  caps.scroll_up_down = !linux_console && !env.screen;
  caps.standing_colour = direct ? ColourMode::Direct : ColourMode::Indexed256;
  caps.user_palette = probe.palette;
  return caps;
}

}  // namespace pc::terminal
