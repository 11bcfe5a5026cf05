// platform/host/terminal/glyphs.cpp: UTF-8 for each code, or a raw byte with ASCII stand-ins
// where the byte would be a control.
#include "platform/host/terminal/glyphs.h"

#include <string>

#include "platform/cp437.h"

namespace pc::terminal {
namespace {

// Look-alikes for the VGA glyphs of codes 0-31, and for 0x80-0x9F on terminals where those bytes
// are C1 controls.
constexpr std::string_view kLowStandIns = " oo****.#o#oodd*><|!PS_|^v><L-^v";
constexpr std::string_view kHighStandIns = "CueaaaaceeeiiiAAEaAooouuyOUcLYPf";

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
    } else if (code >= 0x80 && code < 0xA0 && charset == OutputCharset::Eight) {
      s = kHighStandIns[c - 0x80];
    } else {
      s = static_cast<char>(c);
    }
    length_[c] = static_cast<uint8_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) bytes_[c][i] = s[i];
  }
}

}  // namespace pc::terminal
