// SPDX-License-Identifier: GPL-2.0-or-later
// asset-view: renders a picture (.ans, .bin), a character set (glyph sheet .txt, .psf) or a
// headless-run --shot JSON file to PNG, with the adapter's real fonts and default DAC.
#include <cstdio>
#include <string>

#include "platform/picture/png.h"
#include "platform/process/standard_options.h"
#include "tools/asset-view/shot_json.h"
#include "tools/asset-view/view_render.h"
#include "tools/assetlib/asset_error.h"

namespace {

// Turns the command line into an input path, an output path and drawing options, loads the input
// into a View by way of its file extension, then renders that View and writes it as a PNG. The
// steps run strictly in that order, and nothing is loaded until the options have passed their
// range check. Option mistakes end in the usage text; an AssetError thrown while loading prints
// its own message and supplies the exit status.
constexpr const char* kUsage =
    "Usage: asset-view INPUT -o OUT.png [--rows N] [--mode 3|0x26] [--font FONT] [--scale N]\n";

constexpr const char* kHelp =
    "\n"
    "Draws a text-mode picture, a character set or a headless-run screen shot as a PNG file,\n"
    "cell for cell as the VGA adapter shows it: its standard character sets and default\n"
    "palette, 9-dot cells in mode 3 and 8x8 cells in the 80x60 mode.\n"
    "\n"
    "INPUT is an ANSI picture (.ans), a raw screen (.bin: character and attribute bytes, 160 a\n"
    "row), a character set (a glyph sheet .txt or a PSF font .psf, .psf.gz) drawn as a table\n"
    "of its 256 glyphs, or a shot that headless-run --shot wrote as .json.\n"
    "\n"
    "  -o OUT.png            the PNG file to write\n"
    "  --rows N              the picture's height in rows (default: its SAUCE record's, else\n"
    "                        as many as it draws on)\n"
    "  --mode 3|0x26         3: 80x25 cells of 9x16 dots (default); 0x26: 80x60 cells of 8x8\n"
    "  --font FONT           a glyph sheet or an 8x16 PSF font instead of the standard set (mode\n"
    "                        3); needed for a shot whose font is \"user\"\n"
    "  --scale N             each dot as NxN pixels, 1 to 8 (default 1)\n"
    "  -h, --help            this text\n"
    "  --version             the version\n"
    "\n";

// Returns the status as well as printing, so that main can leave with "return usage()" from
// wherever it finds a bad option.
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
      // An option that needs a value matches only when another argument follows. A trailing "-o"
      // therefore matches none of the branches and, starting with '-', ends in the usage text.
      const bool has_value = i + 1 < argc;
      if (a == "--help" || a == "-h")
        return pc::write_answer(std::string(kUsage) + kHelp + assets::kExitStatusHelp);
      if (a == "--version") return pc::write_answer(pc::version_text("asset-view"));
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
    // std::stoi throws for text without a number and for a value beyond int, so "--rows abc" lands
    // here.
    return usage();
  }
  // Zero rows means the option was not given, and the loader then finds the height itself. The
  // mode is parsed with base 0, so 38 passes as well as 0x26.
  if (input.empty() || output.empty() || rows < 0 || rows > 1000 || scale < 1 || scale > 8 ||
      (mode != 3 && mode != 0x26))
    return usage();
  // Only picture_view receives --rows and --mode: a shot carries its own mode and height, and a
  // character set is laid out in a fixed grid. The extensions are compared with case, and a name
  // that matches none of them is read as a picture.
  try {
    asset_view::View view;
    if (input.ends_with(".json"))
      view = asset_view::shot_view(input, font);
    else if (input.ends_with(".txt") || input.ends_with(".psf") || input.ends_with(".psf.gz"))
      view = asset_view::font_sheet_view(input);
    else
      view = asset_view::picture_view(input, rows, mode, font);
    std::string error;
    // A failed write comes back as a return value and not as an AssetError, so its exit status is
    // chosen here.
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
