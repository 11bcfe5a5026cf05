// cp437.cpp: the code page 437 table.
#include "tools/assetlib/cp437.h"

#include <cstdio>
#include <map>

#include "tools/assetlib/asset_error.h"

namespace assets {
namespace {

constexpr char32_t kLow[32] = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

constexpr char32_t kHigh[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8,
    0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2,
    0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1,
    0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD,
    0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393,
    0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

const std::map<char32_t, uint8_t>& reverse_table() {
  static const std::map<char32_t, uint8_t> table = [] {
    std::map<char32_t, uint8_t> t;
    for (int b = 0; b < 128; ++b) t[char32_t(b)] = uint8_t(b);
    for (int b = 1; b < 32; ++b) t[kLow[b]] = uint8_t(b);
    t[0x2302] = 127;
    for (int b = 0; b < 128; ++b) t[kHigh[b]] = uint8_t(128 + b);
    // Look-alikes that editors produce for the Greek-looking letters and the bullet.
    t[0x03B2] = 225;  // beta for sharp s
    t[0x03BC] = 230;  // mu for micro sign
    t[0x2126] = 234;  // ohm sign
    t[0x2205] = 237;  // empty set for phi
    t[0x03D5] = 237;
    t[0x2208] = 238;  // element of for epsilon
    t[0x2211] = 228;  // n-ary sum for Sigma
    t[0x2713] = 251;  // check mark for square root
    return t;
  }();
  return table;
}

}  // namespace

char32_t cp437_to_unicode(uint8_t byte) {
  if (byte < 32) return kLow[byte];
  if (byte == 127) return 0x2302;
  if (byte < 128) return byte;
  return kHigh[byte - 128];
}

std::optional<uint8_t> unicode_to_cp437(char32_t c) {
  const auto& t = reverse_table();
  const auto it = t.find(c);
  if (it == t.end()) return std::nullopt;
  return it->second;
}

Bytes utf8_to_cp437(const std::string& text, const std::string& name) {
  Bytes out;
  int line = 1, column = 1;
  size_t i = 0;
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) i = 3;
  while (i < text.size()) {
    const uint8_t b = uint8_t(text[i]);
    int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= text.size())
      throw AssetError(name, line, column, "broken UTF-8 sequence");
    char32_t c = extra == 0 ? b : char32_t(b & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      const uint8_t cont = uint8_t(text[i + size_t(k)]);
      if ((cont & 0xC0) != 0x80) throw AssetError(name, line, column, "broken UTF-8 sequence");
      c = c << 6 | (cont & 0x3F);
    }
    const char32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
    if (c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      throw AssetError(name, line, column, "broken UTF-8 sequence");
    const auto byte = unicode_to_cp437(c);
    if (!byte) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", unsigned(c));
      throw AssetError(name, line, column, std::string("character ") + hex + " has no code page 437 byte");
    }
    out.push_back(*byte);
    if (c == '\n') { ++line; column = 1; } else { ++column; }
    i += size_t(extra) + 1;
  }
  return out;
}

std::string cp437_to_utf8(const Bytes& bytes) {
  std::string out;
  for (uint8_t b : bytes) {
    const char32_t c = cp437_to_unicode(b);
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace assets
