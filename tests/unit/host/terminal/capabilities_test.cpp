// SPDX-License-Identifier: GPL-2.0-or-later
// Terminal replies as the terminals word them, and the strategies chosen from them.
#include "platform/host/terminal/capabilities.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/terminal/reply_parser.h"

namespace pc::terminal {
namespace {

TEST(Replies, PaletteColourLeniently) {
  struct Case {
    const char* bytes;
    int index;
    Rgb16 colour;
  };
  const Case cases[] = {
      {"\x1b]4;13;rgb:1313/5757/9b9b\x1b\\", 13, {0x1313, 0x5757, 0x9B9B}},  // xterm, ST
      {"\x1b]4;13;rgb:1313/5757/9b9b\x07", 13, {0x1313, 0x5757, 0x9B9B}},    // BEL
      {"\x1b]4;rgb:13/57/9b\x1b\\", -1, {0x1313, 0x5757, 0x9B9B}},           // tmux 3.3a: no index
      {"\x1b]4;1;rgb:f/0/8\x07", 1, {0xFFFF, 0, 0x8888}},  // one digit a component
      {"\x1b]4;1;rgb:FFF/000/800\x07", 1, {0xFFFF, 0, 0x8008}},
  };
  for (const Case& c : cases) {
    const Reply r = parse_reply(c.bytes);
    EXPECT_EQ(r.kind, ReplyKind::PaletteColour) << c.bytes + 1;
    EXPECT_EQ(r.index, c.index) << c.bytes + 1;
    EXPECT_EQ(r.colour, c.colour) << c.bytes + 1;
  }
  EXPECT_EQ(parse_reply("\x1b]4;1;rgb:zz/00/00\x07").kind, ReplyKind::Other);
  EXPECT_EQ(parse_reply("\x1b]10;rgb:0/0/0\x07").kind, ReplyKind::Other);
}

TEST(Replies, ModesFlagsAttributesAndStrings) {
  Reply r = parse_reply("\x1b[?2026;2$y");
  EXPECT_EQ(r.kind, ReplyKind::ModeReport);
  EXPECT_EQ(r.mode, 2026);
  EXPECT_EQ(r.value, 2);
  r = parse_reply("\x1b[?31u");
  EXPECT_EQ(r.kind, ReplyKind::KittyFlags);
  EXPECT_EQ(r.value, 31);
  EXPECT_EQ(parse_reply("\x1b[?u").kind, ReplyKind::KittyFlags);
  EXPECT_EQ(parse_reply("\x1b[?62;4;22c").kind, ReplyKind::DeviceAttributes);
  EXPECT_TRUE(parse_reply("\x1bP1$r0;48:2::1:2:3m\x1b\\").positive);  // xterm
  EXPECT_TRUE(parse_reply("\x1bP1$r48;2;1;2;3m\x1b\\").positive);     // semicolons
  EXPECT_FALSE(parse_reply("\x1bP1$r0;48;5;17m\x1b\\").positive);     // brought down to 256
  EXPECT_FALSE(parse_reply("\x1bP0$r\x1b\\").positive);
  EXPECT_TRUE(parse_reply("\x1bP1+r5463=\x1b\\").positive);
  EXPECT_FALSE(parse_reply("\x1bP0+r5463\x1b\\").positive);
}

// The replies of the first burst, then of the palette test, fed into a probe.
Probe probe_of(std::initializer_list<const char*> replies,
               std::initializer_list<const char*> test = {}) {
  Probe p;
  for (const char* r : replies) p.take(parse_reply(r));
  p.testing_palette = true;
  for (const char* r : test) p.take(parse_reply(r));
  return p;
}

TEST(Capabilities, ColourStrategyFromTheRoundTrip) {
  const char* before = "\x1b]4;13;rgb:cdcd/0000/cdcd\x1b\\";
  const char* taken = "\x1b]4;13;rgb:1313/5757/9b9b\x1b\\";
  const char* da1 = "\x1b[?62c";
  const char* unindexed = "\x1b]4;rgb:cdcd/0/cdcd\x07";  // tmux 3.3a
  struct Case {
    const char* what;
    Environment env;
    Probe probe;
    ColourMode mode;
  };
  const Case cases[] = {
      {"xterm: set and read back",
       {"xterm-256color", "", false, false, "UTF-8"},
       probe_of({before, da1}, {taken, da1}),
       ColourMode::Palette},
      {"tmux: answers without index",
       {"tmux-256color", "", true, false, "UTF-8"},
       probe_of({unindexed, unindexed, unindexed, unindexed, unindexed, unindexed, unindexed,
                 unindexed, unindexed, unindexed, unindexed, unindexed, unindexed, unindexed,
                 unindexed, unindexed, da1},
                {"\x1b]4;rgb:1313/5757/9b9b\x07", da1}),
       ColourMode::Palette},
      {"Konsole: answers, ignores the set",
       {"xterm-256color", "truecolor", false, false, "UTF-8"},
       probe_of({before, da1}, {before, da1}),
       ColourMode::Direct},
      {"no palette answer, COLORTERM",
       {"xterm-256color", "truecolor", false, false, "UTF-8"},
       probe_of({da1}),
       ColourMode::Direct},
      {"no answer, DECRQSS keeps 24-bit",
       {"xterm", "", false, false, "UTF-8"},
       probe_of({"\x1bP1$r0;48:2::1:2:3m\x1b\\", da1}),
       ColourMode::Direct},
      {"no answer, termcap Tc",
       {"xterm", "", false, false, "UTF-8"},
       probe_of({"\x1bP1+r5463=\x1b\\", da1}),
       ColourMode::Direct},
      {"tmux without an answer",
       {"tmux-256color", "", true, false, "UTF-8"},
       probe_of({da1}),
       ColourMode::Direct},
      {"screen", {"screen", "", false, true, "UTF-8"}, probe_of({da1}), ColourMode::Indexed256},
      {"nothing at all", {"xterm", "", false, false, "UTF-8"}, Probe{}, ColourMode::Indexed256},
      {"Linux console",
       {"linux", "", false, false, "UTF-8"},
       probe_of({"\x1b[?6c"}),
       ColourMode::LinuxPalette},
  };
  for (const Case& c : cases) EXPECT_EQ(decide(c.env, c.probe).colour, c.mode) << c.what;
}

TEST(Capabilities, SyncAndKitty) {
  Environment env{"xterm-kitty", "", false, false, "UTF-8"};
  for (const auto& [reply, on] :
       {std::pair{"\x1b[?2026;1$y", true}, std::pair{"\x1b[?2026;2$y", true},
        std::pair{"\x1b[?2026;0$y", false}, std::pair{"\x1b[?2026;4$y", false}}) {
    EXPECT_EQ(decide(env, probe_of({reply})).sync, on) << reply + 1;
  }
  EXPECT_FALSE(decide(env, Probe{}).sync);
  EXPECT_TRUE(decide(env, probe_of({"\x1b[?0u"})).kitty);
  EXPECT_FALSE(decide(env, Probe{}).kitty);
}

// The encoding is what the terminal decodes where it showed it (the cursor's column after a
// two-byte UTF-8 character: 2 decoded as one character, 3 as two bytes, 1 shown not at all), else
// what the locale says.
TEST(Capabilities, CharsetFromWhatTheTerminalDecodes) {
  struct Case {
    const char* codeset;
    const char* column_reply;  // nullptr: no answer
    OutputCharset out;
    InputCharset in;
  };
  const Case cases[] = {
      {"UTF-8", nullptr, OutputCharset::Utf8, InputCharset::Utf8},
      {"utf8", nullptr, OutputCharset::Utf8, InputCharset::Utf8},
      {"ANSI_X3.4-1968", "\x1b[?12;2R", OutputCharset::Utf8,
       InputCharset::Utf8},  // LC_ALL=C, UTF-8 terminal
      {"ISO-8859-1", "\x1b[?12;2;1R", OutputCharset::Utf8,
       InputCharset::Utf8},  // with a page number
      {"UTF-8", "\x1b[?12;3R", OutputCharset::Ascii,
       InputCharset::Latin1},  // a terminal of another set
      {"IBM437", nullptr, OutputCharset::Cp437, InputCharset::Cp437},
      {"IBM437", "\x1b[?1;3R", OutputCharset::Cp437, InputCharset::Cp437},
      {"ISO-8859-1", "\x1b[?1;3R", OutputCharset::Latin1, InputCharset::Latin1},
      {"ISO-8859-15", nullptr, OutputCharset::Latin1, InputCharset::Latin1},
      {"ANSI_X3.4-1968", nullptr, OutputCharset::Ascii, InputCharset::Latin1},
      {"ISO-8859-1", "\x1b[?1;1R", OutputCharset::Ascii,
       InputCharset::Latin1},  // high bytes not shown
  };
  for (const Case& c : cases) {
    const Environment env{"xterm", "", false, false, c.codeset};
    const Probe probe = c.column_reply ? probe_of({c.column_reply}) : Probe{};
    const std::string what =
        std::string(c.codeset) + (c.column_reply ? c.column_reply + 1 : " no answer");
    EXPECT_EQ(decide(env, probe).output, c.out) << what;
    EXPECT_EQ(decide(env, probe).input, c.in) << what;
  }
}

// The user's palette is read whole and kept for the way out; the test on one entry puts it back
// exactly as read, never reset to the terminal's default.
TEST(Capabilities, PaletteReadWholeAndTheTestEntryPutBackAsItWas) {
  const Environment env{"xterm", "", false, false, "UTF-8"};
  Probe told;
  const std::string q = next_queries(env, told);
  for (int i = 0; i < 16; ++i)
    EXPECT_NE(q.find("\x1b]4;" + std::to_string(i) + ";?\x1b\\"), std::string::npos) << i;
  EXPECT_EQ(q.find("\x1b]104"), std::string::npos);
  EXPECT_EQ(q.find(";rgb:"), std::string::npos);  // nothing set in the first burst

  for (const char* r : {"\x1b]4;1;rgb:1212/3434/5656\x1b\\", "\x1b]4;13;rgb:ab/cd/ef\x1b\\",
                        "\x1bP1$r0;48:2::1:2:3m\x1b\\", "\x1b[?62c"})
    told.take(parse_reply(r));
  const std::string test = next_queries(env, told);
  const size_t set = test.find("\x1b]4;13;rgb:13/57/9b\x1b\\");
  const size_t read = test.find("\x1b]4;13;?\x1b\\");
  const size_t back = test.find("\x1b]4;13;rgb:abab/cdcd/efef\x1b\\");
  ASSERT_NE(set, std::string::npos) << test;
  ASSERT_NE(read, std::string::npos) << test;
  ASSERT_NE(back, std::string::npos) << test;
  EXPECT_LT(set, read);
  EXPECT_LT(read, back);
  EXPECT_EQ(test.substr(test.size() - 3), "\x1b[c");
  EXPECT_EQ(test.find("\x1b]104"), std::string::npos);
  EXPECT_EQ(test.find("\x1bP+q"), std::string::npos);  // 24-bit known from the SGR read-back
  // No entry told and 24-bit known, nothing tried.
  Probe silent_palette;
  next_queries(env, silent_palette);
  for (const char* r : {"\x1bP1$r0;48:2::1:2:3m\x1b\\", "\x1b[?62c"})
    silent_palette.take(parse_reply(r));
  EXPECT_EQ(next_queries(env, silent_palette), "");

  const Capabilities caps = decide(env, told);
  EXPECT_EQ(caps.user_palette[1], (Rgb16{0x1212, 0x3434, 0x5656}));
  EXPECT_EQ(caps.user_palette[13], (Rgb16{0xABAB, 0xCDCD, 0xEFEF}));
  EXPECT_FALSE(caps.user_palette[2].has_value());
}

// A terminal as the probe meets it: what it answers to each query, and what it cannot take.
struct TerminalModel {
  const char* name;
  Environment env;
  bool palette = true;           // answers OSC 4 queries
  bool palette_set = true;       // and takes a set
  bool bel = false;              // ends its string answers with BEL
  bool utf8 = true;              // decodes UTF-8
  std::optional<int> sync = {};  // DECRPM 2026
  bool kitty = false;            // kitty keyboard flags
  std::optional<int> da2 = {};   // DA2's first number
  bool decrqss = false;          // SGR read-back and the cursor's shape
  bool termcap = false;          // XTGETTCAP, and no complaint about it
  bool console = false;          // the Linux console: prints string sequences as text
};

// The answers of model to a burst, in order; what the terminal could not take goes to refused.
std::vector<std::string> answers(const TerminalModel& m, const std::string& queries,
                                 std::string& refused) {
  std::vector<std::string> out;
  const std::string st = m.bel ? "\x07" : "\x1b\\";
  size_t i = 0;
  while ((i = queries.find('\x1b', i)) != std::string::npos) {
    const char kind = queries[i + 1];
    size_t end = 0;
    if (kind == ']' || kind == 'P') {
      end = queries.find("\x1b\\", i) + 2;
    } else if (kind == '[') {
      end = i + 2;
      while (!(queries[end] >= 0x40 && queries[end] <= 0x7e)) ++end;
      ++end;
    } else {
      i += 2;
      continue;
    }
    const std::string seq = queries.substr(i, end - i);
    i = end;
    if ((kind == ']' || kind == 'P') && m.console) refused += seq;
    if (kind == ']' && m.palette && seq.find(";?") != std::string::npos) {
      const int index = std::atoi(seq.c_str() + 4);
      const char* colour = index == 13 && m.palette_set ? "rgb:1313/5757/9b9b" : "rgb:cdcd/0/cdcd";
      out.push_back("\x1b]4;" + std::to_string(index) + ";" + colour + st);
    } else if (seq == "\x1b[6n") {
      out.push_back(m.utf8 ? "\x1b[2;2R" : "\x1b[2;3R");
    } else if (seq == "\x1b[?2026$p" && m.sync) {
      out.push_back("\x1b[?2026;" + std::to_string(*m.sync) + "$y");
    } else if (seq == "\x1b[?u" && m.kitty) {
      out.push_back("\x1b[?0u");
    } else if (seq == "\x1bP$qm\x1b\\" && m.decrqss) {
      out.push_back("\x1bP1$r0;48:2::1:2:3m" + st);
    } else if (seq == "\x1bP$q q\x1b\\" && m.decrqss) {
      out.push_back("\x1bP1$r2 q" + st);
    } else if (seq.rfind("\x1bP+q", 0) == 0) {
      if (m.termcap)
        out.push_back("\x1bP1+r" + seq.substr(4, seq.size() - 6) + "=" + st);
      else
        refused += seq;
    } else if (seq == "\x1b[>c" && m.da2) {
      out.push_back("\x1b[>" + std::to_string(*m.da2) + ";100;0c");
    } else if (seq == "\x1b[c") {
      out.push_back(m.console ? "\x1b[?6c" : "\x1b[?62;22c");
    }
  }
  return out;
}

// The nine terminals tried by hand, as they answer, under LC_ALL=C (common over SSH), and the
// Linux console and kitty told TERM=linux: each gets the encoding it decodes, the colours it
// can show, and nothing it cannot take.
TEST(Capabilities, EachTerminalAsItAnswers) {
  const char* c_locale = "ANSI_X3.4-1968";
  struct Expected {
    ColourMode colour;
    bool sync = false, kitty = false, cursor_style = false, ask_resize = false;
  };
  struct Case {
    TerminalModel model;
    Expected want;
  };
  const Case cases[] = {
      {{.name = "xterm",
        .env = {"xterm-256color", "", false, false, c_locale, true},
        .sync = 0,
        .da2 = 41,
        .decrqss = true,
        .termcap = true},
       {.colour = ColourMode::Palette, .cursor_style = true, .ask_resize = true}},
      {{.name = "kitty",
        .env = {"xterm-kitty", "truecolor", false, false, c_locale},
        .sync = 2,
        .kitty = true,
        .da2 = 1,
        .decrqss = true},
       {.colour = ColourMode::Palette, .sync = true, .kitty = true, .cursor_style = true}},
      {{.name = "alacritty",
        .env = {"xterm-256color", "truecolor", false, false, c_locale, true},
        .da2 = 0},
       {.colour = ColourMode::Palette, .cursor_style = true}},
      {{.name = "foot",
        .env = {"foot", "", false, false, c_locale},
        .sync = 2,
        .kitty = true,
        .da2 = 1,
        .termcap = true},
       {.colour = ColourMode::Palette, .sync = true, .kitty = true}},
      {{.name = "konsole",
        .env = {"xterm-256color", "truecolor", false, false, c_locale, true},
        .palette_set = false,
        .bel = true,
        .da2 = 1},
       {.colour = ColourMode::Direct, .cursor_style = true}},
      {{.name = "mlterm",
        .env = {"mlterm", "", false, false, c_locale},
        .sync = 0,
        .da2 = 24,
        .decrqss = true},
       {.colour = ColourMode::Palette, .cursor_style = true}},
      {{.name = "gnome-terminal",
        .env = {"xterm-256color", "truecolor", false, false, c_locale, true},
        .sync = 4,
        .da2 = 65},
       {.colour = ColourMode::Palette, .cursor_style = true}},
      {{.name = "screen",
        .env = {"screen", "", false, true, c_locale},
        .palette = false,
        .da2 = 83},
       {.colour = ColourMode::Indexed256}},
      {{.name = "tmux",
        .env = {"tmux-256color", "", true, false, c_locale, true},
        .palette = false,
        .da2 = 84},
       {.colour = ColourMode::Direct, .cursor_style = true}},
      {{.name = "the Linux console",
        .env = {"linux", "", false, false, c_locale},
        .palette = false,
        .console = true},
       {.colour = ColourMode::LinuxPalette}},
      {{.name = "kitty told TERM=linux",
        .env = {"linux", "", false, false, c_locale},
        .sync = 2,
        .kitty = true,
        .da2 = 1,
        .decrqss = true},
       {.colour = ColourMode::Palette, .sync = true, .kitty = true, .cursor_style = true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model.name);
    Probe probe;
    std::string refused;
    for (std::string q = next_queries(c.model.env, probe); !q.empty();
         q = next_queries(c.model.env, probe)) {
      EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c") << "each burst ends with DA1";
      for (const std::string& a : answers(c.model, q, refused)) probe.take(parse_reply(a));
    }
    EXPECT_EQ(refused, "") << "sent what the terminal cannot take";
    const Capabilities caps = decide(c.model.env, probe);
    EXPECT_EQ(caps.output, OutputCharset::Utf8);
    EXPECT_EQ(caps.input, InputCharset::Utf8);
    EXPECT_EQ(caps.colour, c.want.colour);
    EXPECT_EQ(caps.sync, c.want.sync);
    EXPECT_EQ(caps.kitty, c.want.kitty);
    EXPECT_EQ(caps.cursor_style, c.want.cursor_style);
    EXPECT_EQ(caps.cursor_style_back, c.model.decrqss ? 2 : 0);
    EXPECT_EQ(caps.ask_resize, c.want.ask_resize);
  }
}

// Every burst ends with DA1, and its test character is erased as soon as the cursor's position
// is asked; screen gets no string sequences (it would print them), the Linux console only what
// it takes silently.
TEST(Capabilities, QueriesEndWithDa1AndLeaveNoText) {
  Probe probe;
  const std::string q = next_queries({"xterm", "", false, false, "UTF-8"}, probe);
  EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
  const size_t text = q.find("\x1b[2H\xc3\xa9\x1b[6n");
  ASSERT_NE(text, std::string::npos);
  EXPECT_EQ(q.find("\x1b[2H\x1b[K", text), text + 10);
  EXPECT_EQ(next_queries({"xterm", "", false, false, "UTF-8"}, probe), "")
      << "nothing more before the first burst is answered";
  Probe in_screen;
  EXPECT_EQ(next_queries({"screen", "", false, true, "UTF-8"}, in_screen).find("\x1bP"),
            std::string::npos);
  Probe console;
  EXPECT_EQ(next_queries({"linux", "", false, false, "UTF-8"}, console),
            "\x1b[2H\xc3\xa9\x1b[6n\x1b[2H\x1b[K\x1b[>c\x1b[c");
  // Unanswered, TERM alone does not make it the console.
  EXPECT_NE(decide({"linux", "", false, false, "UTF-8"}, console).colour, ColourMode::LinuxPalette);
}

}  // namespace
}  // namespace pc::terminal
