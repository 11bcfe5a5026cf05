// SPDX-License-Identifier: GPL-2.0-or-later
// view_test.cpp: asset-view's pictures through the shared renderer: colours from the default
// DAC, the line-graphics ninth column, tall pictures stacked, shots read back from JSON.
#include <fstream>

#include "tests/unit/assets/test_util.h"
#include "tools/asset-view/shot_json.h"
#include "tools/asset-view/view_input.h"
#include "tools/asset-view/view_render.h"

namespace {

using assets_test::expect_error;

std::string write_temp(const std::string& name, const std::string& text) {
  const std::string path = assets_test::temp_path(name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

std::array<uint8_t, 3> pixel(const pc::RgbImage& image, int x, int y) {
  const uint8_t* p = image.at(x, y);
  return {p[0], p[1], p[2]};
}

TEST(AssetView, PictureColoursComeFromTheDefaultDac) {
  // Light blue full block at (1,1), a brown-on-blue blank at (2,1), a dark shade at (3,1).
  const auto path = write_temp("colours.ans", "\x1b[1;34m\xDB\x1b[0;33;44m \x1b[0;37m\xB2");
  const auto view = asset_view::picture_view(path, 25, 3, "");
  const auto image = asset_view::render_view(view, 1);
  ASSERT_EQ(image.width, 720);
  ASSERT_EQ(image.height, 400);
  EXPECT_EQ(pixel(image, 4, 8), (std::array<uint8_t, 3>{85, 85, 255}));  // colour 9: DAC 57
  EXPECT_EQ(pixel(image, 13, 8), (std::array<uint8_t, 3>{0, 0, 170}));   // background 1
  EXPECT_EQ(pixel(image, 8, 8),
            pixel(image, 7, 8));  // 0xC0-0xDF carry the eighth dot into the ninth
  bool eighth_lit = false;        // the shade is not line graphics: its ninth dot stays dark
  for (int y = 0; y < 16; ++y) {
    eighth_lit = eighth_lit || pixel(image, 18 + 7, y)[0] != 0;
    EXPECT_EQ(pixel(image, 18 + 8, y), (std::array<uint8_t, 3>{0, 0, 0})) << y;
  }
  EXPECT_TRUE(eighth_lit);
}

TEST(AssetView, TallPicturesAreStackedAndScaled) {
  const auto path = write_temp("tall.ans", "\x1b[128;80H\x1b[1;37m\xDB");
  const auto view = asset_view::picture_view(path, 128, 0x26, "");
  const auto image = asset_view::render_view(view, 2);
  ASSERT_EQ(image.width, 1280);
  ASSERT_EQ(image.height, 128 * 8 * 2);
  EXPECT_EQ(pixel(image, 1279, image.height - 1), (std::array<uint8_t, 3>{255, 255, 255}));
  EXPECT_EQ(pixel(image, 1279 - 16, image.height - 1), (std::array<uint8_t, 3>{0, 0, 0}));
}

TEST(AssetView, ShotJsonGivesCellsDacAndMode) {
  std::string json =
      "{\"mode\":3,\"rows\":25,\"cursor\":{\"col\":1,\"row\":1,\"visible\":true},\"font\":"
      "\"standard\",\"pixel_mask\":255,\n\"cells\":[";
  for (int i = 0; i < 2000; ++i)
    json += std::string(i ? "," : "") + (i == 81 ? "[219,9]" : "[32,7]");
  json += "],\n\"dac\":[";
  for (int i = 0; i < 256; ++i)
    json += std::string(i ? "," : "") + (i == 57 ? "[63,0,0]" : "[0,0,0]");
  json += "]}\n";
  const auto view = asset_view::shot_view(write_temp("shot.json", json), "");
  EXPECT_EQ(view.screen.ch(1, 1), 219);
  EXPECT_EQ(view.screen.attr(1, 1), 9);
  const auto image = asset_view::render_view(view, 1);
  EXPECT_EQ(pixel(image, 9 + 3, 16 + 5),
            (std::array<uint8_t, 3>{255, 0, 0}));  // the shot's own DAC

  expect_error(
      [&] {
        asset_view::shot_view(
            write_temp("user.json", std::string(json).replace(json.find("standard"), 8, "user")),
            "");
      },
      0, 0, "--font");
  expect_error([&] { asset_view::shot_view(write_temp("short.json", json.substr(0, 300)), ""); }, 0,
               0, "ends too early");
}

}  // namespace
