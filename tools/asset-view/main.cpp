// SPDX-License-Identifier: GPL-2.0-or-later
// asset-view: renders a picture (.ans, .bin), a character set (glyph sheet .txt, .psf) or a
// headless-run --shot JSON file to PNG, with the adapter's real fonts and default DAC.
//
//   asset-view INPUT -o OUT.png [--rows N] [--mode 3|0x26] [--font FONT] [--scale N]
//     --rows    the picture's height (default: the SAUCE record's, else what it draws)
//     --mode    3 (9x16 cells, the standard 8x16 set) or 0x26 (80x60, 8x8 cells)
//     --font    a glyph sheet or 8x16 PSF font instead of the standard set (mode 3), e.g.
//               assets/appterm/screen_font.txt for appterm's pictures; for a shot whose font
//               is "user" it is required
#include <cstdio>
#include <string>

#include "platform/picture/png.h"
#include "tools/asset-view/shot_json.h"
#include "tools/asset-view/view_render.h"
#include "tools/assetlib/asset_error.h"

namespace {

constexpr const char* kUsage =
    "usage: asset-view INPUT -o OUT.png [--rows N] [--mode 3|0x26] [--font FONT] [--scale N]\n";

int usage() {
  std::fprintf(stderr, "%s%s", kUsage, assets::kExitStatusHelp);
  return assets::kStatusBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  std::string input, output, font;
  int rows = 0, scale = 1;
  uint8_t mode = 3;
  try {
    for (int i = 1; i < argc; ++i) {
      const std::string a = argv[i];
      const bool has_value = i + 1 < argc;
      if (a == "--help" || a == "-h") {
        std::fprintf(stdout, "%s%s", kUsage, assets::kExitStatusHelp);
        return 0;
      }
      if (a == "-o" && has_value)
        output = argv[++i];
      else if (a == "--rows" && has_value)
        rows = std::stoi(argv[++i]);
      else if (a == "--font" && has_value)
        font = argv[++i];
      else if (a == "--scale" && has_value)
        scale = std::stoi(argv[++i]);
      else if (a == "--mode" && has_value)
        mode = uint8_t(std::stoi(argv[++i], nullptr, 0));
      else if (a[0] != '-' && input.empty())
        input = a;
      else
        return usage();
    }
  } catch (const std::exception&) {
    return usage();
  }
  if (input.empty() || output.empty() || rows < 0 || rows > 1000 || scale < 1 || scale > 8 ||
      (mode != 3 && mode != 0x26))
    return usage();
  try {
    asset_view::View view;
    if (input.ends_with(".json"))
      view = asset_view::shot_view(input, font);
    else if (input.ends_with(".txt") || input.ends_with(".psf") || input.ends_with(".psf.gz"))
      view = asset_view::font_sheet_view(input);
    else
      view = asset_view::picture_view(input, rows, mode, font);
    std::string error;
    if (!pc::write_png(output, asset_view::render_view(view, scale), &error)) {
      std::fprintf(stderr, "asset-view: %s\n", error.c_str());
      return assets::kStatusSystemFault;
    }
  } catch (const assets::AssetError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return e.status();
  }
  return 0;
}
