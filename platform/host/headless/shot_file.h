// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/headless/shot_file.h: a screen capture written as a PNG picture, UTF-8 text or JSON
// state.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/machine/machine.h"

namespace pc {

enum class ShotFormat { Png, Text, Json };

// The format that a file name asks for by its ending (.png, .txt, .json); nothing for others.
std::optional<ShotFormat> shot_format_for(std::string_view path);

// The characters of every row as UTF-8 (CP437 through its Unicode equivalents), 80 a row, each
// row ended by a line feed.
std::string screen_text(const VideoState& video);

// mode, rows, cursor {col,row,visible}, font ("standard" or "user"), pixel_mask, cells as
// [char, attr] row-major, dac as 256 [r,g,b]; one JSON object, a screen row of cells a line.
std::string screen_json(const VideoState& video);

// A picture's size other than the adapter's own: as a window (or the web page's canvas) of this
// size shows it.
struct ShotSize {
  int width = 0;
  int height = 0;
};

// Writes the capture in the format of the file's ending; a PNG at size where one is given. The
// file is replaced only when complete.
bool write_shot(const std::string& path, const VideoState& video, std::string* error,
                std::optional<ShotSize> size = std::nullopt);

}  // namespace pc
