// Terminal replies as the terminals word them, and the strategies chosen from them.
#include <gtest/gtest.h>

#include "platform/host/terminal/capabilities.h"
#include "platform/host/terminal/reply_parser.h"

namespace pc::terminal {
namespace {

// Checks the path from a terminal's raw reply to the strategy chosen from it. parse_reply turns
// one escape sequence into a Reply, a Probe takes such replies in turn, and decide combines the
// Probe with the Environment to pick colour mode, synchronised output, kitty keys and character
// sets. The first two tests look at parsing alone, the next two feed parsed replies through
// probe_of into decide, and the last looks at the query string that probe_queries sends.
TEST(Replies, PaletteColourLeniently) {
  struct Case {
    const char* bytes;
    int index;
    Rgb16 colour;
  };
  // Components shorter than four digits have to fill the 16-bit range as if their digits were
  // repeated: 8 becomes 8888, 13 becomes 1313 and 800 becomes 8008. Filling up with zeros instead
  // would turn f into F000, short of full intensity.
  const Case cases[] = {
      {"\x1b]4;13;rgb:1313/5757/9b9b\x1b\\", 13, {0x1313, 0x5757, 0x9B9B}},  // xterm, ST
      {"\x1b]4;13;rgb:1313/5757/9b9b\x07", 13, {0x1313, 0x5757, 0x9B9B}},    // BEL
      {"\x1b]4;rgb:13/57/9b\x1b\\", -1, {0x1313, 0x5757, 0x9B9B}},          // tmux 3.3a: no index
      {"\x1b]4;1;rgb:f/0/8\x07", 1, {0xFFFF, 0, 0x8888}},                   // one digit a component
      {"\x1b]4;1;rgb:FFF/000/800\x07", 1, {0xFFFF, 0, 0x8008}},
  };
  for (const Case& c : cases) {
    const Reply r = parse_reply(c.bytes);
    // The + 1 skips the ESC byte, so a failure message does not send a live control sequence to
    // the terminal showing it.
    EXPECT_EQ(r.kind, ReplyKind::PaletteColour) << c.bytes + 1;
    EXPECT_EQ(r.index, c.index) << c.bytes + 1;
    EXPECT_EQ(r.colour, c.colour) << c.bytes + 1;
  }
  // Digits that are not hexadecimal, and OSC 10 in place of OSC 4, must not pass for a palette
  // answer.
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
  // An answer without a number still counts as a flags report.
  EXPECT_EQ(parse_reply("\x1b[?u").kind, ReplyKind::KittyFlags);
  EXPECT_EQ(parse_reply("\x1b[?62;4;22c").kind, ReplyKind::DeviceAttributes);
  EXPECT_TRUE(parse_reply("\x1bP1$r0;48:2::1:2:3m\x1b\\").positive);   // xterm
  EXPECT_TRUE(parse_reply("\x1bP1$r48;2;1;2;3m\x1b\\").positive);      // semicolons
  // The request itself succeeded here (the 1 after P), but the colour came back as 48;5;17 and not
  // in the 48;2 form, so the reply is not positive.
  EXPECT_FALSE(parse_reply("\x1bP1$r0;48;5;17m\x1b\\").positive);      // brought down to 256
  EXPECT_FALSE(parse_reply("\x1bP0$r\x1b\\").positive);
  EXPECT_TRUE(parse_reply("\x1bP1+r5463=\x1b\\").positive);
  EXPECT_FALSE(parse_reply("\x1bP0+r5463\x1b\\").positive);
}

// The replies of a burst, fed into a probe.
Probe probe_of(std::initializer_list<const char*> replies) {
  Probe p;
  // Order matters: decide has to tell the palette answer from before the set from the one after
  // it.
  for (const char* r : replies) p.take(parse_reply(r));
  return p;
}

TEST(Capabilities, ColourStrategyFromTheRoundTrip) {
  const char* before = "\x1b]4;13;rgb:cdcd/0000/cdcd\x1b\\";
  const char* taken = "\x1b]4;13;rgb:1313/5757/9b9b\x1b\\";
  const char* da1 = "\x1b[?62c";
  struct Case {
    const char* what;
    Environment env;
    Probe probe;
    ColourMode mode;
  };
  // Palette needs a second answer that shows the new colour: cdcd/0000/cdcd followed by
  // 1313/5757/9b9b. The Konsole row repeats the first colour, so the set had no effect and the
  // result is Direct. The tmux row without an answer and the screen row hold the same single reply
  // yet expect Direct and Indexed256, so there the environment alone makes the difference.
  const Case cases[] = {
      {"xterm: set and read back", {"xterm-256color", "", false, false, "UTF-8"}, probe_of({before, taken, da1}), ColourMode::Palette},
      {"tmux: answers without index", {"tmux-256color", "", true, false, "UTF-8"},
       probe_of({"\x1b]4;rgb:cdcd/0/cdcd\x07", "\x1b]4;rgb:1313/5757/9b9b\x07", da1}), ColourMode::Palette},
      {"Konsole: answers, ignores the set", {"xterm-256color", "truecolor", false, false, "UTF-8"},
       probe_of({before, before, da1}), ColourMode::Direct},
      {"no palette answer, COLORTERM", {"xterm-256color", "truecolor", false, false, "UTF-8"}, probe_of({da1}), ColourMode::Direct},
      {"no answer, DECRQSS keeps 24-bit", {"xterm", "", false, false, "UTF-8"},
       probe_of({"\x1bP1$r0;48:2::1:2:3m\x1b\\", da1}), ColourMode::Direct},
      {"no answer, termcap Tc", {"xterm", "", false, false, "UTF-8"}, probe_of({"\x1bP1+r5463=\x1b\\", da1}), ColourMode::Direct},
      {"tmux without an answer", {"tmux-256color", "", true, false, "UTF-8"}, probe_of({da1}), ColourMode::Direct},
      {"screen", {"screen", "", false, true, "UTF-8"}, probe_of({da1}), ColourMode::Indexed256},
      {"nothing at all", {"xterm", "", false, false, "UTF-8"}, Probe{}, ColourMode::Indexed256},
      {"Linux console", {"linux", "", false, false, "UTF-8"}, probe_of({"\x1b[?6c"}), ColourMode::LinuxPalette},
  };
  for (const Case& c : cases) EXPECT_EQ(decide(c.env, c.probe).colour, c.mode) << c.what;
}

TEST(Capabilities, SyncKittyAndCharsets) {
  Environment env{"xterm-kitty", "", false, false, "UTF-8"};
  // In a mode report 1 means set and 2 reset, and both show that the terminal knows the mode and
  // can switch it. 0 is an unknown mode and 4 one that is permanently off.
  for (const auto& [reply, on] : {std::pair{"\x1b[?2026;1$y", true}, std::pair{"\x1b[?2026;2$y", true},
                                  std::pair{"\x1b[?2026;0$y", false}, std::pair{"\x1b[?2026;4$y", false}}) {
    EXPECT_EQ(decide(env, probe_of({reply})).sync, on) << reply + 1;
  }
  EXPECT_FALSE(decide(env, Probe{}).sync);
  // Flags of 0 are enough: that the terminal answers at all shows support, not the value.
  EXPECT_TRUE(decide(env, probe_of({"\x1b[?0u"})).kitty);
  EXPECT_FALSE(decide(env, Probe{}).kitty);

  struct Charset {
    const char* codeset;
    OutputCharset out;
    InputCharset in;
  };
  // Both spellings of UTF-8 must match. The last two rows share one result, Eight for output and
  // Latin1 for input, though only one of them names Latin-1.
  for (const Charset& c : {Charset{"UTF-8", OutputCharset::Utf8, InputCharset::Utf8},
                           Charset{"utf8", OutputCharset::Utf8, InputCharset::Utf8},
                           Charset{"IBM437", OutputCharset::Cp437, InputCharset::Cp437},
                           Charset{"ISO-8859-1", OutputCharset::Eight, InputCharset::Latin1},
                           Charset{"ANSI_X3.4-1968", OutputCharset::Eight, InputCharset::Latin1}}) {
    env.charset = c.codeset;
    EXPECT_EQ(decide(env, Probe{}).output, c.out) << c.codeset;
    EXPECT_EQ(decide(env, Probe{}).input, c.in) << c.codeset;
  }
}

TEST(Capabilities, QueriesEndWithDa1AndPutTheEntryBack) {
  const std::string q = probe_queries({"xterm", "", false, false, "UTF-8"});
  // Terminals answer in order, and nearly all of them answer DA1, so with this query last its
  // reply marks the end of the burst.
  EXPECT_EQ(q.substr(q.size() - 3), "\x1b[c");
  const size_t set = q.find("\x1b]4;13;rgb:");
  ASSERT_NE(set, std::string::npos);
  EXPECT_GT(q.find("\x1b]104;13\x1b\\"), set);
  // screen would print string sequences as text; the Linux console most of them.
  EXPECT_EQ(probe_queries({"screen", "", false, true, "UTF-8"}).find("\x1bP"), std::string::npos);
  // Compared whole, because DA1 must be the only thing the Linux console is sent.
  EXPECT_EQ(probe_queries({"linux", "", false, false, "UTF-8"}), "\x1b[c");
}

}  // namespace
}  // namespace pc::terminal
