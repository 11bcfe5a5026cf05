// SPDX-License-Identifier: GPL-2.0-or-later
// cp437.h: code page 437 and Unicode, both ways, and UTF-8 text turned into CP437 bytes.
#pragma once

#include <optional>
#include <string>

#include "tools/assetlib/file_io.h"

namespace assets {

// The Unicode character a CP437 byte shows: 1-31 and 127 as their glyphs (U+263A ...), 0 as
// U+0000, 255 as U+00A0.
char32_t cp437_to_unicode(uint8_t byte);

// The CP437 byte of a Unicode character: every character cp437_to_unicode gives, ASCII controls
// as themselves, and a few look-alikes (U+03B2 for 225, U+03BC for 230, ...).
std::optional<uint8_t> unicode_to_cp437(char32_t c);

// UTF-8 text as CP437 bytes. A broken UTF-8 sequence or a character with no CP437 byte throws
// AssetError at its line and column (columns count characters). A byte-order mark is dropped.
Bytes utf8_to_cp437(const std::string& text, const std::string& name);

// CP437 bytes as UTF-8 (for viewers and terminals).
std::string cp437_to_utf8(const Bytes& bytes);

}  // namespace assets
