// SPDX-License-Identifier: GPL-2.0-or-later
// platform/picture/png.h: RGB images to and from PNG files (libpng), for screenshots and their
// tests.
#pragma once

#include <optional>
#include <string>

#include "platform/picture/render.h"

namespace pc {

// Writes image as an 8-bit RGB PNG. The file is replaced only once the new one is complete; on
// failure the old file stays, and error (when given) says why.
bool write_png(const std::string& path, const RgbImage& image, std::string* error = nullptr);

// Reads an 8-bit RGB or RGBA PNG (alpha dropped); nothing when it cannot be read.
std::optional<RgbImage> read_png(const std::string& path, std::string* error = nullptr);

}  // namespace pc
