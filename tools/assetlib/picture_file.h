// SPDX-License-Identifier: GPL-2.0-or-later
// picture_file.h: reading a picture from a .ans or .bin file, by its extension.
#pragma once

#include <string>

#include "tools/assetlib/screen.h"

namespace assets {

// rows: the picture's height. Throws AssetError for other extensions and broken files.
Screen read_picture(const std::string& path, int rows);
Screen parse_picture(const Bytes& data, const std::string& path, int rows);

}  // namespace assets
