// SPDX-License-Identifier: GPL-2.0-or-later
// The window's drawing path: GL is tried only where the display may drive a GPU, and kept only
// when the GL renderer is not a software rasterizer.
#include "platform/host/window/present_path.h"

#include <gtest/gtest.h>

namespace pc::window {
namespace {

// The answer depends on the video driver and, for x11, on the extensions the X server lists.
// Wayland and kmsdrm are accepted with an empty list; dummy and offscreen are refused.
TEST(PresentPath, GlIsTriedOnlyWhereTheDisplayMayHaveAGpu) {
  struct Case {
    const char* driver;
    std::vector<std::string> extensions;
    bool try_gl;
  };
  // This list already contains GLX and still expects false, so GLX by itself is no sign of a GPU.
  // Adding DRI3, DRI2 or NV-GLX, one at a time, is enough to turn the answer to true.
  const std::vector<std::string> virtual_x = {"BIG-REQUESTS", "GLX", "MIT-SHM", "RANDR", "XTEST"};
  std::vector<std::string> dri3 = virtual_x, dri2 = virtual_x, nvidia = virtual_x;
  dri3.push_back("DRI3");
  dri2.push_back("DRI2");
  nvidia.push_back("NV-GLX");
  for (const Case& c :
       {Case{"x11", virtual_x, false}, Case{"x11", {}, false}, Case{"x11", dri3, true},
        Case{"x11", dri2, true}, Case{"x11", nvidia, true}, Case{"wayland", {}, true},
        Case{"kmsdrm", {}, true}, Case{"dummy", {}, false}, Case{"offscreen", {}, false}}) {
    SCOPED_TRACE(std::string(c.driver) + " with " + std::to_string(c.extensions.size()) +
                 " extensions");
    EXPECT_EQ(gl_may_be_hardware(c.driver, c.extensions), c.try_gl);
  }
}

// The renderer's name decides once GL has been started. An empty GL name counts as software, so a
// driver that says nothing about itself does not keep GL.
TEST(PresentPath, ASoftwareRasterizerLeavesGlForTheWindowSurface) {
  struct Case {
    const char* sdl_renderer;
    const char* gl_renderer;
    PresentPath path;
  };
  for (const Case& c : {
           // This name and the AMD one further down both contain "LLVM 15.0.6", yet they expect
           // opposite paths. Matching on "LLVM" alone would throw out a real GPU.
           Case{"opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", PresentPath::Surface},
           Case{"opengl", "softpipe", PresentPath::Surface},
           Case{"opengles2", "Mesa OffScreen swrast", PresentPath::Surface},
           Case{"opengl", "Software Rasterizer", PresentPath::Surface},
           Case{"opengl", "", PresentPath::Surface},
           Case{"software", "", PresentPath::Surface},
           Case{"opengl", "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)",
                PresentPath::Gl},
           Case{"opengl", "Mesa Intel(R) UHD Graphics 620 (KBL GT2)", PresentPath::Gl},
           Case{"opengles2", "NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", PresentPath::Gl},
       }) {
    SCOPED_TRACE(std::string(c.sdl_renderer) + ": " + c.gl_renderer);
    EXPECT_EQ(path_for_renderer(c.sdl_renderer, c.gl_renderer), c.path);
  }
}

TEST(PresentPath, TheSettingForcesGlOrTheSurface) {
  EXPECT_EQ(gl_override("1"), GlOverride::Always);
  EXPECT_EQ(gl_override("0"), GlOverride::Never);
  // Nothing but the exact strings "0" and "1" forces a path; other text falls back to the
  // automatic choice.
  for (const char* other : {"", "yes", "2"})
    EXPECT_EQ(gl_override(other), GlOverride::Auto) << other;
  // getenv returns null for an unset variable, so null has to be accepted and mean the automatic
  // choice.
  EXPECT_EQ(gl_override(nullptr), GlOverride::Auto);
  EXPECT_EQ(path_for_renderer("opengl", "llvmpipe (LLVM 15.0.6, 256 bits)", GlOverride::Always),
            PresentPath::Gl);
  // Forcing GL overrules the verdict on a software rasterizer, but it cannot turn SDL's own
  // "software" renderer into a GL one.
  EXPECT_EQ(path_for_renderer("software", "", GlOverride::Always), PresentPath::Surface);
  EXPECT_EQ(path_for_renderer("opengl", "AMD Radeon RX 6600", GlOverride::Never),
            PresentPath::Surface);
}

}  // namespace
}  // namespace pc::window
