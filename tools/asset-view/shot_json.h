// SPDX-License-Identifier: GPL-2.0-or-later
// shot_json.h: reading the JSON screen state that headless-run --shot writes.
#pragma once

#include <string>

#include "tools/asset-view/view_input.h"

namespace asset_view {

// mode (3 or 0x26), rows (1-60), pixel_mask, cells [[char, attr], ...], dac [[r, g, b], ...] and
// font ("standard" or "user"; a user font must be given as font_file). Throws AssetError for a
// broken file.
View shot_view(const std::string& path, const std::string& font_file);

// The same from the file's text; path names it in errors.
View parse_shot(const std::string& text, const std::string& path, const std::string& font_file);

}  // namespace asset_view
