// SPDX-License-Identifier: GPL-2.0-or-later
// psf.cpp: PSF1 and PSF2 font parsing.
#include "tools/assetlib/psf.h"

#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/gzip.h"

namespace assets {
namespace {

// Reads both PSF formats into one PsfFont, then cuts it to a fixed-height table. parse_psf
// recognises the format by its first bytes, takes the sizes and the glyph offset from that header,
// and shares the length check and copy between the two. le32 does no bounds check, so its callers
// must first know that the 32-byte PSF2 header is present.
uint32_t le32(const Bytes& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 |
         uint32_t(d[at + 3]) << 24;
}

}  // namespace

PsfFont parse_psf(const Bytes& data, const std::string& name) {
  PsfFont font;
  size_t offset = 0;
  if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
    font.width = 8;
    font.height = data[3];
    font.glyph_count = (data[2] & 0x01) ? 512 : 256;
    offset = 4;
  } else if (data.size() >= 32 && le32(data, 0) == 0x864AB572u) {
    const uint32_t header = le32(data, 8), count = le32(data, 16), charsize = le32(data, 20);
    const uint32_t height = le32(data, 24), width = le32(data, 28);
    // Each field with the byte it is read from.
    auto refuse = [&](int at, const std::string& what) {
      throw AssetError(name, 0, 0, "byte " + std::to_string(at) + ": PSF2 " + what);
    };
    if (header < 32 || header > data.size())
      refuse(8, "header size " + std::to_string(header) + " is not within 32 and the file's size");
    // These limits also keep the sizes small enough for int: at most 65536 * 64 * 8 = 33,554,432
    // glyph bytes.
    if (count == 0 || count > 65536) refuse(16, "glyph count " + std::to_string(count));
    if (height == 0 || height > 64) refuse(24, "glyph height " + std::to_string(height));
    if (width == 0 || width > 64) refuse(28, "glyph width " + std::to_string(width));
    // Glyphs are copied as tightly packed rows, so a padded glyph size would shift every later
    // glyph. A 16-row font 9 pixels wide needs 16 * 2 = 32.
    if (charsize != height * ((width + 7) / 8))
      refuse(20, "glyph size " + std::to_string(charsize) + " is not height x bytes a row");
    font.width = int(width);
    font.height = int(height);
    font.glyph_count = int(count);
    offset = header;
  } else {
    throw AssetError(name, 0, 0, "not a PSF1 or PSF2 font");
  }
  // Only PSF1 can get here with height 0; the PSF2 branch has already refused it.
  if (font.height == 0) throw AssetError(name, 0, 0, "byte 3: font has glyphs of height 0");
  font.bytes_per_row = (font.width + 7) / 8;
  const size_t size = size_t(font.glyph_count) * size_t(font.height) * size_t(font.bytes_per_row);
  if (data.size() < offset + size)
    throw AssetError(name, 0, 0,
                     "font data is truncated: " + std::to_string(data.size()) + " bytes, " +
                         std::to_string(offset + size) + " needed");
  // Whatever follows the glyphs, such as a Unicode table, is left out.
  font.glyphs.assign(data.begin() + long(offset), data.begin() + long(offset + size));
  return font;
}

PsfFont read_psf(const std::string& path) {
  return parse_psf(gunzip_if_needed(read_file(path), path), path);
}

// A width of 8 means one byte a row, which the indexing relies on. With rows 16 and a 14-row font,
// glyph 65 moves from offset 910 to 1040, and its last two rows stay 0.
Bytes glyph_table(const PsfFont& font, int rows, const std::string& name) {
  if (font.width != 8)
    throw AssetError(name, 0, 0,
                     "font is " + std::to_string(font.width) + " pixels wide, 8 needed");
  if (font.glyph_count < 256) throw AssetError(name, 0, 0, "font has fewer than 256 glyphs");
  Bytes table(size_t(256 * rows), 0);
  for (int g = 0; g < 256; ++g)
    for (int r = 0; r < rows && r < font.height; ++r)
      table[size_t(g * rows + r)] = font.glyphs[size_t(g * font.height + r)];
  return table;
}

}  // namespace assets
