// SPDX-License-Identifier: GPL-2.0-or-later
// cp437.cpp: code page 437 for asset text: the platform's table, with the readings an editor needs.
#include "tools/assetlib/cp437.h"

#include <cstdio>
#include <string_view>

#include "platform/machine/cp437.h"
#include "tools/assetlib/asset_error.h"

namespace assets {

char32_t cp437_to_unicode(uint8_t byte) { return byte == 0 ? 0 : pc::cp437_to_unicode(byte); }

std::optional<uint8_t> unicode_to_cp437(char32_t c) {
  if (c < 0x80) return uint8_t(c);  // ASCII, controls included: text files hold them as themselves
  switch (c) {
    // Look-alikes that editors produce for the Greek-looking letters and the bullet.
    case 0x03B2: return 225;  // beta for sharp s
    case 0x03BC: return 230;  // mu for micro sign
    case 0x2126: return 234;  // ohm sign
    case 0x2205: return 237;  // empty set for phi
    case 0x03D5: return 237;
    case 0x2208: return 238;  // element of for epsilon
    case 0x2211: return 228;  // n-ary sum for Sigma
    case 0x2713: return 251;  // check mark for square root
    default: return pc::unicode_to_cp437(c);
  }
}

Bytes utf8_to_cp437(const std::string& text, const std::string& name) {
  Bytes out;
  int line = 1, column = 1;
  size_t i = 0;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) i = 3;
  while (i < text.size()) {
    const auto c = pc::decode_utf8(std::string_view(text), i);
    if (!c) throw AssetError(name, line, column, "broken UTF-8 sequence");
    const auto byte = unicode_to_cp437(*c);
    if (!byte) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", unsigned(*c));
      throw AssetError(name, line, column,
                       std::string("character ") + hex + " has no code page 437 byte");
    }
    out.push_back(*byte);
    if (*c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return out;
}

std::string cp437_to_utf8(const Bytes& bytes) {
  std::string out;
  for (uint8_t b : bytes) pc::append_utf8(out, cp437_to_unicode(b));
  return out;
}

}  // namespace assets
