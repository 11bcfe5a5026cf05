// SPDX-License-Identifier: GPL-2.0-or-later
// view_render.h: a view drawn through the shared pixel renderer, any height, any whole scale.
#pragma once

#include "platform/picture/render.h"
#include "tools/asset-view/view_input.h"

namespace asset_view {

// Pictures taller than the adapter's screen are drawn a screenful at a time and stacked.
pc::RgbImage render_view(const View& view, int scale);

}  // namespace asset_view
