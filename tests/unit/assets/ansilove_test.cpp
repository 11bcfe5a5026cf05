// SPDX-License-Identifier: GPL-2.0-or-later
// ansilove_test.cpp: every picture asset as the scene's own viewer shows it, pixel for pixel
// against our reading of the same file drawn with that viewer's font; and the same after a
// round trip through our ANSI writer, which viewers that wrap at the 80th column read too.
//
// ansilove draws only down to the last row a file reaches, so rows below it must be empty in
// our reading. Its font is taken from its own rendering of every glyph in a raw screen.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/picture/png.h"
#include "tests/unit/assets/test_util.h"
#include "tools/asset-view/view_render.h"
#include "tools/assetlib/ansi_reader.h"
#include "tools/assetlib/ansi_writer.h"
#include "tools/assetlib/bin_screen.h"
#include "tools/assetlib/picture_file.h"
#include "tools/sauce/sauce.h"

namespace {

namespace fs = std::filesystem;

bool have_ansilove() { return std::system("command -v ansilove >/dev/null 2>&1") == 0; }

std::optional<pc::RgbImage> ansilove(const std::string& options, const std::string& in,
                                     const std::string& png) {
  const std::string command =
      "ansilove -q " + options + " -o " + png + " " + in + " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return std::nullopt;
  return pc::read_png(png);
}

// How the programs show a picture: bbsintro's tall one in the 80x60 mode's 8x8 cells, 8 dots
// wide; the others in 80x25's 8x16 cells, 9 dots wide.
struct Geometry {
  uint8_t mode;
  int cell_width, cell_height;
  const char* font_option;  // ansilove's name of the same ROM font
};

Geometry geometry_for(int rows) {
  return rows > 25 ? Geometry{0x26, 8, 8, "80x50"} : Geometry{3, 9, 16, "80x25"};
}

// The 256 glyphs as ansilove draws them: a raw screen of every character, white on black, in
// 8-dot cells.
assets::Bytes ansilove_font(const Geometry& g) {
  assets::Screen screen(4);
  for (int i = 0; i < 256; ++i) {
    screen.ch(i / 80, i % 80) = uint8_t(i);
    screen.attr(i / 80, i % 80) = 0x0F;
  }
  const std::string bin = assets_test::temp_path(std::string("glyphs-") + g.font_option + ".bin");
  assets::write_file(bin, assets::write_bin(screen, {}));
  const auto image =
      ansilove(std::string("-t bin -c 80 -b 8 -f ") + g.font_option, bin, bin + ".png");
  if (!image || image->width != 640 || image->height < 4 * g.cell_height) {
    ADD_FAILURE() << "ansilove did not draw the glyph screen " << bin;
    return {};
  }
  assets::Bytes font(size_t(256 * g.cell_height), 0);
  for (int i = 0; i < 256; ++i)
    for (int y = 0; y < g.cell_height; ++y)
      for (int x = 0; x < 8; ++x)
        if (image->at((i % 80) * 8 + x, (i / 80) * g.cell_height + y)[0] != 0)
          font[size_t(i * g.cell_height + y)] |= uint8_t(0x80 >> x);
  return font;
}

// Empty when ansilove's picture of file is ours; else where and how they part.
std::string compare_with_ansilove(const std::string& file, const assets::Screen& screen) {
  const Geometry g = geometry_for(screen.rows);
  static std::map<uint8_t, assets::Bytes> fonts;
  if (!fonts.count(g.mode)) fonts[g.mode] = ansilove_font(g);
  asset_view::View view;
  view.screen = screen;
  view.mode = g.mode;
  view.font = fonts[g.mode];
  view.dac = pc::default_dac();
  const pc::RgbImage ours = asset_view::render_view(view, 1);

  const auto theirs =
      ansilove("-S", file, assets_test::temp_path(fs::path(file).filename().string() + ".png"));
  if (!theirs) return "ansilove could not draw it";
  std::ostringstream why;
  if (theirs->width != ours.width || theirs->height % g.cell_height != 0 ||
      theirs->height > ours.height) {
    why << "ansilove drew " << theirs->width << "x" << theirs->height << " pixels; we draw "
        << ours.width << "x" << ours.height << " (" << g.cell_width << "x" << g.cell_height
        << " cells)";
    return why.str();
  }
  for (int y = 0; y < ours.height; ++y)
    for (int x = 0; x < ours.width; ++x) {
      const uint8_t* a = ours.at(x, y);
      static constexpr uint8_t kBlack[3] = {0, 0, 0};
      const uint8_t* b = y < theirs->height ? theirs->at(x, y) : kBlack;
      if (a[0] != b[0] || a[1] != b[1] || a[2] != b[2]) {
        const int row = y / g.cell_height, col = x / g.cell_width;
        why << "row " << row + 1 << " column " << col + 1 << " (pixel " << x << "," << y
            << "): we read character " << int(screen.ch(row, col)) << " attribute "
            << int(screen.attr(row, col)) << "; ansilove shows rgb " << int(b[0]) << ","
            << int(b[1]) << "," << int(b[2]) << " where we show " << int(a[0]) << "," << int(a[1])
            << "," << int(a[2]);
        if (y >= theirs->height)
          why << " (ansilove drew only " << theirs->height / g.cell_height << " rows)";
        return why.str();
      }
    }
  return "";
}

std::vector<fs::path> picture_assets() {
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(fs::path(KELVRA_SOURCE_DIR) / "assets"))
    if (entry.path().extension() == ".ans" || entry.path().extension() == ".bin")
      files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  return files;
}

TEST(Ansilove, ShowsEveryPictureAssetAsWeReadIt) {
  if (!have_ansilove())
    GTEST_SKIP()
        << "ansilove is not installed (Debian package ansilove); pictures not cross-checked";
  const auto files = picture_assets();
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files) {
    const auto data = assets::read_file(file.string());
    const auto record = sauce::decode_trailer(data);
    ASSERT_TRUE(record && record->tinfo[1] > 0)
        << file << ": a picture asset carries its height in its SAUCE record";
    const assets::Screen screen = assets::parse_picture(data, file.string(), record->tinfo[1]);
    EXPECT_EQ(compare_with_ansilove(file.string(), screen), "") << file;

    // Our writer's form of the same cells, with the asset's own record, reads the same there.
    const std::string written =
        assets_test::temp_path("written-" + file.filename().replace_extension(".ans").string());
    assets::write_file(written, assets::write_ansi(screen, *record, file.string()));
    EXPECT_EQ(compare_with_ansilove(written, screen), "") << file << " as our writer writes it";
  }
}

// The smallest case of a full row: ansilove wraps right after the 80th column.
TEST(Ansilove, FullRowsWrittenByUsAreNotFollowedByAnEmptyRow) {
  if (!have_ansilove())
    GTEST_SKIP()
        << "ansilove is not installed (Debian package ansilove); pictures not cross-checked";
  assets::Screen screen(3);
  for (int c = 0; c < 80; ++c) {
    screen.ch(0, c) = 0xDB;
    screen.attr(0, c) = uint8_t(1 + c % 15);
  }
  screen.ch(1, 0) = 'k';
  screen.attr(1, 0) = 0x0A;
  screen.ch(2, 79) = 0xB1;
  screen.attr(2, 79) = 0x19;
  sauce::Record record;
  record.font = "IBM VGA";
  record.flags = sauce::kLetterSpacing9;
  const std::string file = assets_test::temp_path("full_row.ans");
  assets::write_file(file, assets::write_ansi(screen, record, "full_row.ans"));
  EXPECT_EQ(compare_with_ansilove(file, screen), "");
}

}  // namespace
