// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/window/present_path.cpp: GPU or software, from what the display and GL report.
#include "platform/host/window/present_path.h"

#include <algorithm>
#include <cctype>

namespace pc::window {
namespace {

// Chooses between GL and the window surface in two stages, as what GL runs on is known only once a
// renderer exists. gl_may_be_hardware() judges early from the driver and X extensions;
// path_for_renderer() decides from the names the finished renderer reports. The setting read by
// gl_override() can settle that second stage, but Always cannot turn a renderer that is not GL
// into one.
bool contains_word(std::string_view text, std::string_view word) {
  std::string lower(text);
  // Only the text is lowered, so word must already be in lower case.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  return lower.find(word) != std::string::npos;
}

}  // namespace

GlOverride gl_override(const char* setting) {
  const std::string_view s = setting != nullptr ? setting : "";
  if (s == "1") return GlOverride::Always;
  if (s == "0") return GlOverride::Never;
  return GlOverride::Auto;
}

bool gl_may_be_hardware(std::string_view video_driver,
                        const std::vector<std::string>& x_extensions) {
  if (video_driver != "x11") return video_driver != "dummy" && video_driver != "offscreen";
  for (const char* direct : {"DRI3", "DRI2", "NV-GLX"}) {
    if (std::find(x_extensions.begin(), x_extensions.end(), direct) != x_extensions.end())
      return true;
  }
  return false;
}

PresentPath path_for_renderer(std::string_view sdl_renderer, std::string_view gl_renderer,
                              GlOverride override) {
  // The prefix also admits longer names such as opengles2.
  if (sdl_renderer.substr(0, 6) != "opengl" || override == GlOverride::Never)
    return PresentPath::Surface;
  if (override == GlOverride::Always) return PresentPath::Gl;
  for (const char* software : {"llvmpipe", "softpipe", "swrast", "software rasterizer"}) {
    if (contains_word(gl_renderer, software)) return PresentPath::Surface;
  }
  // Without a name nothing shows that a GPU is behind it, so the surface is used.
  return gl_renderer.empty() ? PresentPath::Surface : PresentPath::Gl;
}

}  // namespace pc::window
