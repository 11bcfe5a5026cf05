// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/reply_parser.cpp: lenient readers for OSC 4, DECRPM, kitty flags, DA1,
// DA2, cursor reports, DECRQSS and XTGETTCAP answers, as the terminals actually send them.
#include "platform/host/terminal/reply_parser.h"

#include <charconv>
#include <string>
#include <vector>

namespace pc::terminal {
namespace {

// The payload of a string sequence: without the introducer and the BEL or ST.
std::string_view payload(std::string_view s, size_t introducer) {
  // The caller must pass at least introducer bytes; parse_reply's minimum of three covers the two
  // taken here. An answer without a terminator keeps its whole tail.
  s.remove_prefix(introducer);
  if (!s.empty() && s.back() == '\a')
    s.remove_suffix(1);
  else if (s.size() >= 2 && s.substr(s.size() - 2) == "\x1b\\")
    s.remove_suffix(2);
  return s;
}

// Takes a decimal number off the front of s. When there are no digits or the value overflows an
// int, it returns false and leaves both s and out as they were, so callers can preset a default.
bool read_int(std::string_view& s, int& out) {
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  if (ec != std::errc() || end == s.data()) return false;
  s.remove_prefix(static_cast<size_t>(end - s.data()));
  return true;
}

// One component of rgb:R/G/B: 1 to 4 hex digits, scaled to 16 bits.
bool read_component(std::string_view& s, uint16_t& out) {
  size_t n = 0;
  uint32_t v = 0;
  // Stops after four digits; a fifth stays in s, where palette's test for '/' rejects it after red
  // or green.
  while (n < s.size() && n < 4) {
    const char c = s[n];
    int d = -1;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    if (d < 0) break;
    v = v * 16 + static_cast<uint32_t>(d);
    ++n;
  }
  if (n == 0) return false;
  // Scales by the largest value n digits can hold, rounded to nearest, so full intensity is 0xFFFF
  // at every length: "f" gives 0xFFFF, "8" gives 0x8888 and "80" gives 0x8080. Even four digits of
  // f stay within 32 bits before the division.
  const uint32_t max = (1u << (4 * n)) - 1;
  out = static_cast<uint16_t>((v * 0xFFFF + max / 2) / max);
  s.remove_prefix(n);
  return true;
}

Reply palette(std::string_view p) {
  Reply r;
  if (p.substr(0, 2) != "4;") return r;
  p.remove_prefix(2);
  int index = -1;
  // The index is tried on a copy, so that p still starts at the colour when the index is left out.
  std::string_view q = p;
  if (read_int(q, index) && !q.empty() && q[0] == ';') {
    p = q.substr(1);
  } else {
    // A number with no ';' after it may have been stored already, so it is dropped again.
    index = -1;
  }
  const size_t at = p.find("rgb:");
  if (at == std::string_view::npos) return r;
  p.remove_prefix(at + 4);
  Rgb16 c;
  if (!read_component(p, c.r) || p.empty() || p[0] != '/') return r;
  p.remove_prefix(1);
  if (!read_component(p, c.g) || p.empty() || p[0] != '/') return r;
  p.remove_prefix(1);
  if (!read_component(p, c.b)) return r;
  // Set only once all three components are read; a colour cut short stays Other.
  r.kind = ReplyKind::PaletteColour;
  r.index = index;
  r.colour = c;
  return r;
}

// Numbers of an SGR string such as "0;48:2::1:2:3m" or "48;2;1;2;3m".
std::vector<int> numbers(std::string_view s) {
  // Any other character ends a number and empty fields add nothing, so both forms above end in 48,
  // 2, 1, 2, 3.
  std::vector<int> out;
  int v = -1;
  for (char c : s) {
    if (c >= '0' && c <= '9') {
      v = (v < 0 ? 0 : v * 10) + (c - '0');
      // The cap keeps a long run of digits from overflowing v.
      if (v > 100000) v = 100000;
    } else {
      if (v >= 0) out.push_back(v);
      v = -1;
    }
  }
  if (v >= 0) out.push_back(v);
  return out;
}

Reply dcs(std::string_view p) {
  Reply r;
  // Tested before the general "$r" case, which would take a cursor shape for an SGR report. For
  // "1$r2 q" the shape is the single character "2".
  if (p.size() >= 5 && p.substr(1, 2) == "$r" && p.substr(p.size() - 2) == " q") {
    std::string_view shape = p.substr(3, p.size() - 5);
    if (p[0] == '1' && read_int(shape, r.value) && shape.empty())
      r.kind = ReplyKind::CursorStyleReport;
    return r;
  }
  if (p.size() >= 3 && p.substr(1, 2) == "$r") {
    // A refusal still counts as an SGR report, with positive left false.
    r.kind = ReplyKind::SgrReport;
    if (p[0] != '1') return r;
    const std::vector<int> n = numbers(p.substr(3));
    bool direct = false;
    for (size_t i = 0; i + 1 < n.size(); ++i) direct = direct || (n[i] == 48 && n[i + 1] == 2);
    const size_t k = n.size();
    // The colour is matched from the end because a colour space id may stand between the 2 and the
    // red value.
    r.positive = direct && k >= 5 && n[k - 3] == 1 && n[k - 2] == 2 && n[k - 1] == 3;
    return r;
  }
  if (p.size() >= 3 && p.substr(1, 2) == "+r") {
    r.kind = ReplyKind::TermcapReport;
    r.positive = p[0] == '1' && p.size() > 3;
  }
  return r;
}

// "a;b" at the front of s.
bool read_pair(std::string_view& s, int& a, int& b) {
  if (!read_int(s, a) || s.empty() || s[0] != ';') return false;
  s.remove_prefix(1);
  return read_int(s, b);
}

// Row ; column [; page] of a cursor report.
Reply cursor_position(std::string_view s) {
  Reply r;
  int row = 0, col = 0;
  // What follows the column, a page or the final R, is ignored.
  if (read_pair(s, row, col)) {
    r.kind = ReplyKind::CursorPosition;
    r.value = col;
  }
  return r;
}

Reply csi(std::string_view s) {
  Reply r;
  s.remove_prefix(2);
  if (s.empty()) return r;
  const char final_byte = s.back();
  // Without a private marker only a cursor report is recognised.
  if (s[0] != '?' && s[0] != '>') return final_byte == 'R' ? cursor_position(s) : r;
  const char marker = s[0];
  s.remove_prefix(1);
  if (final_byte == 'c') {
    r.kind = marker == '?' ? ReplyKind::DeviceAttributes : ReplyKind::SecondaryAttributes;
    if (marker == '>' && !read_int(s, r.value)) r.value = 0;
    return r;
  }
  if (marker != '?') return r;
  if (final_byte == 'u') {
    int flags = 0;
    std::string_view q = s;
    // "?u" without digits counts as flags 0: only the final byte is left in q.
    if (read_int(q, flags) || q.size() == 1) {
      r.kind = ReplyKind::KittyFlags;
      r.value = flags;
    }
    return r;
  }
  if (final_byte == 'R') return cursor_position(s);
  // For "2026;2$y" read_pair takes mode 2026 and value 2 and leaves "$y".
  if (final_byte == 'y' && s.size() >= 3 && s.substr(s.size() - 2) == "$y") {
    int mode = 0, value = 0;
    if (read_pair(s, mode, value)) {
      r.kind = ReplyKind::ModeReport;
      r.mode = mode;
      r.value = value;
    }
  }
  return r;
}

}  // namespace

Reply parse_reply(std::string_view bytes) {
  // The shortest input looked at is ESC, the introducer and one more byte.
  if (bytes.size() < 3 || bytes[0] != '\x1b') return {};
  switch (bytes[1]) {
    case ']': return palette(payload(bytes, 2));
    case 'P': return dcs(payload(bytes, 2));
    // A CSI answer goes in whole, since its last byte is the final byte that tells the kinds
    // apart, not a terminator to strip.
    case '[': return csi(bytes);
    default: return {};
  }
}

}  // namespace pc::terminal
