// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/present_path.h: whether the window draws through GL or on its plain
// surface: GL only where it runs on a GPU, since a software rasterizer costs far more than the
// window surface for the same picture.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc::window {

enum class PresentPath { Surface, Gl };

// KELVRA_WINDOW_GL: "1" uses GL wherever a GL renderer can be made (a GPU the checks below
// miss, or GL to compare with), "0" never; unset or anything else leaves the choice below.
enum class GlOverride { Auto, Always, Never };
GlOverride gl_override(const char* setting);

// Before any GL library is loaded: whether GL may run on a GPU here. On X, direct rendering
// needs one of the server's direct-rendering extensions (an X server without them, such as a
// virtual framebuffer or a VNC server, only has software GL); other window systems are tried.
bool gl_may_be_hardware(std::string_view video_driver,
                        const std::vector<std::string>& x_extensions);

// Once a renderer is made: the path for SDL's renderer name and the GL renderer string it
// reports (empty for a renderer that is not GL).
PresentPath path_for_renderer(std::string_view sdl_renderer, std::string_view gl_renderer,
                              GlOverride override = GlOverride::Auto);

}  // namespace pc::window
