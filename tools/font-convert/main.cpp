// SPDX-License-Identifier: GPL-2.0-or-later
// font-convert: writes character-set tables as C++ source, from PSF fonts or glyph sheets.
//
//   font-convert --out FILE --include HEADER
//       [--psf FONT --name ARRAY --rows N]...      a standard font, its first N rows a glyph
//       [--screen-font FILE --name ARRAY [--base FONT]]...
//                                                 a glyph sheet or an 8x16 PSF font, checked
#include <cstdio>
#include <string>
#include <vector>

#include "platform/process/standard_options.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/cpp_emit.h"
#include "tools/assetlib/glyph_sheet.h"
#include "tools/assetlib/psf.h"

namespace {

// Turns font files into one generated C++ source of byte arrays. The command line is read from
// left to right; each --psf or --screen-font group is loaded, checked and rendered to a definition
// as it is met, so the arrays keep the order of the command line. The output is written once,
// after the last argument, so a fault in any group stops the tool before it writes.
constexpr const char* kUsage =
    "Usage: font-convert --out FILE --include HEADER\n"
    "         [--psf FONT --name ARRAY --rows N]...\n"
    "         [--screen-font FILE --name ARRAY [--base FONT]]...\n";

// Shared by the bad-argument paths, which return its result directly as the exit status.
int usage() {
  std::fprintf(stderr, "%s%s", kUsage, assets::kExitStatusHelp);
  return assets::kStatusBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::fprintf(stdout, "%s%s", kUsage, assets::kExitStatusHelp);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version")
    return pc::write_answer(pc::version_text("font-convert"));
  std::string out, include;
  std::vector<std::string> definitions;
  try {
    for (size_t i = 0; i < args.size(); ++i) {
      // Expects i on the named flag, returns the argument after it and leaves i on that value. A
      // wrong flag or a missing value throws invalid_argument, which ends in the usage text.
      auto value = [&](const char* flag) {
        if (i + 1 >= args.size() || args[i] != flag) throw std::invalid_argument(flag);
        return args[++i];
      };
      if (args[i] == "--out") {
        out = value("--out");
      } else if (args[i] == "--include") {
        include = value("--include");
      } else if (args[i] == "--psf") {
        const std::string path = value("--psf");
        // Steps from the value to the next flag, which must be --name: the order inside a group is
        // fixed. For "--psf F --name A --rows 16" starting at 0, i stops at 1, 3 and 5, and the
        // loop moves on to 6.
        ++i;
        const std::string name = value("--name");
        ++i;
        // Text that does not start with a number, or one too large for int, throws; both cases are
        // caught below as usage errors.
        const int rows = std::stoi(value("--rows"));
        if (rows < 1 || rows > 32) return usage();
        const assets::Bytes table = assets::glyph_table(assets::read_psf(path), rows, path);
        definitions.push_back("extern const uint8_t " + name + "[" + std::to_string(table.size()) +
                              "] = " + assets::byte_list(table) + ";");
      } else if (args[i] == "--screen-font") {
        const std::string path = value("--screen-font");
        ++i;
        const std::string name = value("--name");
        std::string base;
        // Looks ahead without moving i, since --base is optional and the next argument may open
        // another group. Without it base stays empty.
        if (i + 1 < args.size() && args[i + 1] == "--base") {
          ++i;
          base = value("--base");
        }
        const assets::GlyphSheet sheet = assets::read_screen_font(path, base);
        // Runs before the definition is added, so a font that it rejects by throwing does not
        // reach the output.
        assets::check_screen_font(sheet, path);
        const assets::Bytes& table = sheet.table;
        definitions.push_back("extern const uint8_t " + name + "[" + std::to_string(table.size()) +
                              "] = " + assets::byte_list(table) + ";");
      } else {
        return usage();
      }
    }
    // The three parts may come in any order, so their presence can be judged only after the loop.
    if (out.empty() || include.empty() || definitions.empty()) return usage();
    assets::write_file(out, assets::generated_source("Character sets", include, definitions));
  } catch (const assets::AssetError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    // The error carries its own exit status, unlike the usage errors below.
    return e.status();
  } catch (const std::invalid_argument&) {
    return usage();
  } catch (const std::out_of_range&) {
    return usage();
  }
  return 0;
}
