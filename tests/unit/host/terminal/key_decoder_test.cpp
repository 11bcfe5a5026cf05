// SPDX-License-Identifier: GPL-2.0-or-later
// Key sequences of real terminals, decoded to the keystrokes a PC keyboard would have typed.
#include "platform/host/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/terminal/key_translate.h"

namespace pc::terminal {
namespace {

// Turns raw terminal bytes into a short text for each event and compares the resulting list with
// the one expected, so one table can cover keystrokes, lone modifiers, releases and replies.
// decode_all drives decode over the whole input and passes key tokens through pc_key_of and the
// code tables. The later tests call decode directly where the status matters, for input that is
// incomplete or empty.
std::string hex(uint8_t v) {
  char b[4];
  std::snprintf(b, sizeof b, "%02X", v);
  return b;
}

// Everything the bytes give, as text: "AA:SS" a keystroke, "port:MM" a lone key on port 0x60,
// "up:BB" a release's last break code, "break" Ctrl-Break, "reply" a terminal reply.
std::vector<std::string> decode_all(const std::string& bytes,
                                    InputCharset charset = InputCharset::Utf8) {
  std::vector<std::string> out;
  std::vector<uint8_t> in(bytes.begin(), bytes.end());
  size_t at = 0;
  while (at < in.size()) {
    Decoded d = decode(std::span(in).subspan(at), charset, false);
    // The same bytes are decoded again with the flush flag set, as if the timeout had run out.
    // This is how a lone "\x1b" becomes 1B:01 and an unfinished "\x1b[" becomes Alt-[, 00:1A.
    if (d.status == DecodeStatus::Partial) d = decode(std::span(in).subspan(at), charset, true);
    // Leaving the loop here matters because the position has not moved, so another pass would see
    // the same bytes. No case expects "stuck", so it fails the comparison.
    if (d.status != DecodeStatus::Found) {
      out.push_back("stuck");
      break;
    }
    // Advances before the continues below, so ignored tokens and keys without a PC equivalent are
    // still consumed.
    at += d.length;
    if (d.token.kind == TokenKind::Reply) out.push_back("reply");
    if (d.token.kind != TokenKind::Key) continue;
    const auto k = pc_key_of(d.token.key);
    if (!k) continue;
    // Tested before typed, so a release reads "up:" whatever its press would type. Taking the last
    // code leaves out any prefix: the Up arrow, scan 0x48, is released as up:C8.
    if (d.token.key.action == KeyAction::Release) {
      out.push_back("up:" + hex(break_codes(*k).back()));
    } else if (k->typed == Typed::Nothing) {
      out.push_back("port:" + hex(make_codes(*k).back()));
    } else if (k->typed == Typed::Break) {
      out.push_back("break");
    } else {
      out.push_back(hex(k->stroke.ascii) + ":" + hex(k->stroke.scan));
    }
  }
  return out;
}

struct Case {
  const char* what;
  // A hex escape takes in every hex digit that follows, so a literal is split where the next
  // character is one, as in "\x1b" "1". Bytes containing a NUL need an explicit length, or the
  // string would end at it; the Ctrl punctuation case passes 5 for that reason.
  std::string bytes;
  // Everything expected, in order; an empty list means the bytes must give neither a key nor a
  // reply.
  std::vector<std::string> keys;
};

class Sequences : public testing::TestWithParam<Case> {};

TEST_P(Sequences, DecodeToPcKeys) {
  EXPECT_EQ(decode_all(GetParam().bytes), GetParam().keys) << GetParam().what;
}

// The modifier parameter is 1 plus a bit mask: Shift 1, Alt 2, Ctrl 4, Caps Lock 64, Num Lock 128.
// So "\x1b[1;5A" is Ctrl-Up, 00:8D, and 129 is Num Lock alone, which must leave 'a' as 61:1E. A
// final R is ambiguous: with row 1 it is read as a modified F3, with row 2 as a cursor report, so
// a position query has to be made away from row 1.
const Case kCases[] = {
    // xterm, VTE, foot, Alacritty, WezTerm, Konsole: normal and application cursor keys
    {"xterm arrows", "\x1b[A\x1b[B\x1b[C\x1b[D", {"00:48", "00:50", "00:4D", "00:4B"}},
    {"application arrows", "\x1bOA\x1bOB\x1bOC\x1bOD", {"00:48", "00:50", "00:4D", "00:4B"}},
    {"xterm home end", "\x1b[H\x1b[F\x1bOH\x1bOF", {"00:47", "00:4F", "00:47", "00:4F"}},
    {"vt220 editing keys", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {"00:52", "00:53", "00:49", "00:51"}},
    {"tmux and screen home end", "\x1b[1~\x1b[4~", {"00:47", "00:4F"}},
    {"rxvt home end", "\x1b[7~\x1b[8~", {"00:47", "00:4F"}},
    {"F1-F4 as SS3", "\x1bOP\x1bOQ\x1bOR\x1bOS", {"00:3B", "00:3C", "00:3D", "00:3E"}},
    {"F1-F4 as CSI 1x~ (PuTTY, rxvt)",
     "\x1b[11~\x1b[12~\x1b[13~\x1b[14~",
     {"00:3B", "00:3C", "00:3D", "00:3E"}},
    {"F5-F12",
     "\x1b[15~\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~\x1b[23~\x1b[24~",
     {"00:3F", "00:40", "00:41", "00:42", "00:43", "00:44", "00:85", "00:86"}},
    {"Linux console F1-F5",
     "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E",
     {"00:3B", "00:3C", "00:3D", "00:3E", "00:3F"}},
    {"ANSI-BBS End PgUp PgDn Ins",
     "\x1b[K\x1b[V\x1b[U\x1b[@",
     {"00:4F", "00:49", "00:51", "00:52"}},
    {"modified cursor keys",
     "\x1b[1;5A\x1b[1;5D\x1b[1;3B\x1b[1;2C",
     {"00:8D", "00:73", "00:A0", "00:4D"}},
    {"modified editing keys", "\x1b[5;5~\x1b[3;3~\x1b[1;5H", {"00:84", "00:A3", "00:77"}},
    {"modified function keys",
     "\x1b[1;2P\x1b[15;5~\x1b[1;3S\x1b[24;2~",
     {"00:54", "00:62", "00:6B", "00:88"}},
    {"SS3 with modifier (old Konsole)", "\x1bO2P", {"00:54"}},
    {"keypad centre (PuTTY, xterm)", "\x1b[G\x1b[E", {"00:4C", "00:4C"}},
    {"application keypad", "\x1bOM\x1bOq\x1bOk", {"0D:1C", "31:02", "2B:0D"}},
    // control bytes
    {"backspace both ways", "\x7f\x08", {"08:0E", "08:0E"}},
    {"enter and ctrl-j", "\r\n", {"0D:1C", "0A:24"}},
    {"tab and shift-tab", "\t\x1b[Z", {"09:0F", "00:0F"}},
    {"ctrl letters", "\x01\x03\x1a", {"01:1E", "03:2E", "1A:2C"}},
    {"ctrl punctuation",
     std::string("\x00\x1c\x1d\x1e\x1f", 5),
     {"00:03", "1C:2B", "1D:1B", "1E:07", "1F:0C"}},
    {"lone Esc", "\x1b", {"1B:01"}},
    {"Esc Esc", "\x1b\x1b", {"1B:01", "1B:01"}},
    // Alt as an Esc prefix
    {"alt letters", "\x1bx\x1bX", {"00:2D", "00:2D"}},
    {"alt digits and - =",
     "\x1b"
     "1\x1b"
     "0\x1b-\x1b=",
     {"00:78", "00:81", "00:82", "00:83"}},
    {"alt backspace, alt enter", "\x1b\x7f\x1b\r", {"00:0E", "00:1C"}},
    {"alt bracket left alone", "\x1b[", {"00:1A"}},
    {"alt O left alone", "\x1bO", {"00:18"}},
    // text
    {"ascii", "aA1!~", {"61:1E", "41:1E", "31:02", "21:02", "7E:29"}},
    {"utf-8 in CP437", "\xc3\xa9\xe2\x96\x88\xc2\xa0", {"82:00", "DB:00", "FF:00"}},
    {"utf-8 not in CP437 is dropped",
     "\xe2\x82\xac"
     "a",
     {"61:1E"}},
    {"smiley is not Ctrl-A", "\xe2\x98\xba", {}},
    {"broken utf-8 skipped",
     "\xc3"
     "a\xff"
     "b",
     {"61:1E", "62:30"}},
    // kitty keyboard protocol (flags 31)
    {"kitty text key with text", "\x1b[97;;97u", {"61:1E"}},
    {"kitty shifted with alternate", "\x1b[97:65;2u", {"41:1E"}},
    {"kitty shifted without alternate", "\x1b[49;2u", {"21:02"}},
    {"kitty release", "\x1b[97;1:3u", {"up:9E"}},
    {"kitty repeat", "\x1b[97;1:2u", {"61:1E"}},
    {"kitty caps and num lock bits masked", "\x1b[97;65u\x1b[97;129u", {"61:1E", "61:1E"}},
    {"kitty ctrl-c", "\x1b[99;5u", {"03:2E"}},
    {"kitty alt-a", "\x1b[97;3u", {"00:1E"}},
    {"kitty enter esc backspace tab",
     "\x1b[13u\x1b[27u\x1b[127u\x1b[9u",
     {"0D:1C", "1B:01", "08:0E", "09:0F"}},
    {"kitty lone shift down and up", "\x1b[57441u\x1b[57441;2:3u", {"port:2A", "up:AA"}},
    {"kitty lone ctrl and alt", "\x1b[57442;5u\x1b[57443;3u", {"port:1D", "port:38"}},
    {"kitty arrows with event types",
     "\x1b[1;1:1A\x1b[1;1:3A\x1b[1;5:2D",
     {"00:48", "up:C8", "00:73"}},
    {"kitty keypad with numlock", "\x1b[57399;129u\x1b[57414u", {"30:0B", "0D:1C"}},
    {"kitty text outside CP437 dropped", "\x1b[8364;;8364u", {}},
    {"kitty ctrl-pause is the break key", "\x1b[57362;5u", {"break"}},
    {"xterm modifyOtherKeys", "\x1b[27;5;99~", {"03:2E"}},
    // replies to our queries never become keys
    {"DA1", "\x1b[?62;22c", {"reply"}},
    {"palette, ST", "\x1b]4;13;rgb:1313/5757/9b9b\x1b\\", {"reply"}},
    {"palette, BEL, no index (tmux)", "\x1b]4;rgb:13/57/9b\x07", {"reply"}},
    {"DECRPM", "\x1b[?2026;2$y", {"reply"}},
    {"kitty flags", "\x1b[?0u", {"reply"}},
    {"DECRQSS", "\x1bP1$r0;48:2::1:2:3m\x1b\\", {"reply"}},
    {"XTGETTCAP", "\x1bP1+r5463=\x1b\\\x1bP0+r\x1b\\", {"reply", "reply"}},
    {"replies between keys", "a\x1b[?1;2cb", {"61:1E", "reply", "62:30"}},
    {"DA2", "\x1b[>1;4000;21c", {"reply"}},
    {"DECRQSS, the cursor's shape", "\x1bP1$r2 q\x1b\\", {"reply"}},
    {"cursor report of row 2", "\x1b[2;3R", {"reply"}},
    {"xterm's Shift-F3 looks like a report of row 1", "\x1b[1;2R", {"00:56"}},
    // what means nothing here
    {"focus events", "\x1b[I\x1b[O", {}},
    {"SGR mouse", "\x1b[<0;10;5M\x1b[<0;10;5m", {}},
    {"paste marks", "\x1b[200~x\x1b[201~", {"78:2D"}},
    {"unknown final", "\x1b[5z", {}},
    {"malformed CSI resumes at the bad byte", "\x1b[1\x01", {"01:1E"}},
    {"cancelled string", "\x1b]4;1;?\x18q", {"71:10"}},
};

// No name generator is given, so the cases are named by their index and inserting one renumbers
// those after it; the what text identifies a case in a failure.
INSTANTIATE_TEST_SUITE_P(Terminals, Sequences, testing::ValuesIn(kCases));

// Each first part alone must be reported as Partial when not flushed, even where it could stand as
// a key, like "\x1b". The splits also fall inside a UTF-8 character and between the two bytes of a
// string terminator.
TEST(Decoder, PartialUntilTheRestArrives) {
  struct Split {
    std::string first, rest;
  };
  for (const Split& s : {Split{"\x1b", "[A"}, Split{"\x1b[1;", "5A"},
                         Split{"\x1b]4;13;rgb:13/57", "/9b\x1b\\"}, Split{"\xe2\x96", "\x88"},
                         Split{"\x1bP1$r0;", "m\x1b\\"}, Split{"\x1b]4;1;rgb:1/2/3\x1b", "\\"}}) {
    std::vector<uint8_t> in(s.first.begin(), s.first.end());
    EXPECT_EQ(decode(in, InputCharset::Utf8, false).status, DecodeStatus::Partial) << s.first;
    in.insert(in.end(), s.rest.begin(), s.rest.end());
    // Decodes from the first byte again, since a Partial consumes nothing. One token must then
    // cover both parts: "\x1b[1;" and "5A" give a length of 6.
    const Decoded d = decode(in, InputCharset::Utf8, false);
    EXPECT_EQ(d.status, DecodeStatus::Found) << s.first;
    EXPECT_EQ(d.length, in.size()) << s.first;
    // Found alone would also be the status of a sequence recognised and then dropped.
    EXPECT_NE(d.token.kind, TokenKind::Ignored) << s.first;
  }
}

// The argument is the number of bytes pending. The 30 ms for a single Esc is what the input feed
// test sees as an Esc pushed at 1,000 us expiring at 31,000 us.
TEST(Decoder, LoneEscWaitsBrieflyASequenceLonger) {
  EXPECT_EQ(partial_timeout_ms(1), 30);
  EXPECT_GT(partial_timeout_ms(6), 30);
  // Empty input is None and not Partial, so there is nothing to start a timeout for.
  EXPECT_EQ(decode({}, InputCharset::Utf8, false).status, DecodeStatus::None);
}

TEST(Decoder, EightBitCharsets) {
  // A Latin-1 terminal sends e-acute as 0xE9; a CP437 one as 0x82.
  EXPECT_EQ(decode_all("\xe9", InputCharset::Latin1), std::vector<std::string>{"82:00"});
  // The ASCII half of a keystroke is a CP437 code, so these bytes pass through unchanged while
  // Latin-1's 0xE9 is translated to 0x82. The scan code is 00, as for the same characters sent in
  // UTF-8.
  EXPECT_EQ(decode_all("\x82\xdb", InputCharset::Cp437),
            (std::vector<std::string>{"82:00", "DB:00"}));
}

}  // namespace
}  // namespace pc::terminal
