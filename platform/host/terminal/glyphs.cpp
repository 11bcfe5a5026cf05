// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/glyphs.cpp: UTF-8 for each code, a raw byte where the terminal shows
// CP437, else the Latin-1 letter or an ASCII look-alike, never a control byte.
#include "platform/host/terminal/glyphs.h"

#include <string>

#include "platform/machine/cp437.h"

namespace pc::terminal {
namespace {

// Look-alikes for the VGA glyphs of codes 0-31 and of 0x80-0xFF: accented letters as their
// letter, box lines as + - | =, shades and blocks as : % # and the half blocks as _ [ ] ^.
constexpr std::string_view kLowStandIns = " oo****.#o#oodd*><|!PS_|^v><L-^v";
constexpr std::string_view kHighStandIns =
    "CueaaaaceeeiiiAAEaAooouuyOUcLYPf"
    "aiounNao?--24!<>:%#|++++++|+++++"
    "++++-++++++++=+++++++++++++#_[]^"
    "aBGpSsutFTOd8fen=+><()/~o..vn2# ";

}  // namespace

GlyphTable::GlyphTable(OutputCharset charset) {
  for (int code = 0; code < 256; ++code) {
    std::string s;
    const auto c = static_cast<uint8_t>(code);
    if (code == 0 || code == 0xFF) {
      s = " ";
    } else if (charset == OutputCharset::Utf8) {
      append_utf8(s, cp437_to_unicode(c));
    } else if (code < 0x20) {
      s = kLowStandIns[c];
    } else if (code == 0x7F) {
      s = "^";
    } else if (code < 0x80 || charset == OutputCharset::Cp437) {
      s = static_cast<char>(c);
    } else if (const char32_t u = cp437_to_unicode(c);
               charset == OutputCharset::Latin1 && u >= 0xA0 && u <= 0xFF) {
      s = static_cast<char>(u);
    } else {
      s = kHighStandIns[c - 0x80];
    }
    length_[c] = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) bytes_[c][i] = s[i];
  }
}

}  // namespace pc::terminal
