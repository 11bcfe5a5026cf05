// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/host/headless/shot_file_test.cpp: the text and JSON capture formats and the PNG round
// trip.
#include "platform/host/headless/shot_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/picture/png.h"
#include "platform/picture/render.h"

namespace {

// An 80x25 screen with values chosen to be told apart in the output: a first row of awkward
// characters, one odd attribute, two marked palette entries, and a cursor, mask and font flag of
// its own.
pc::VideoState sample_state() {
  pc::VideoState v;
  // Cells are byte pairs, the character at the even index and its attribute at the odd one.
  for (size_t i = 0; i < v.cells.size(); i += 2) {
    v.cells[i] = ' ';
    v.cells[i + 1] = 0x07;
  }
  // Covers control codes, shading, box drawing and the bytes 0x00, 0xFF and 0x7F, whose text forms
  // are a space, a no-break space and a house.
  const uint8_t row[] = {'O', 'k', 0x01, 0xB0, 0xC9, 0xCD, 0xBB, 0x00, 0xFF, 0x7F};
  for (size_t i = 0; i < sizeof row; ++i) v.cells[i * 2] = row[i];
  // The first cell's attribute differs from the 0x07 elsewhere, so a mix-up of cells shows.
  v.cells[1] = 0x1E;
  v.dac[7] = {42, 42, 42};
  v.dac[255] = {1, 2, 3};
  v.pixel_mask = 0x7F;
  v.cursor_col = 4;
  v.cursor_row = 2;
  v.cursor_visible = false;
  v.user_font = true;
  return v;
}

TEST(ShotFile, TextIsEveryRowAsUtf8) {
  pc::VideoState v = sample_state();
  const std::string text = pc::screen_text(v);
  std::istringstream in(text);
  std::vector<std::string> rows;
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  ASSERT_EQ(rows.size(), 25u);
  // Ten characters from the sample row and 70 spaces make up the 80 columns: trailing blanks are
  // kept, not trimmed.
  EXPECT_EQ(rows[0], "Ok\u263A\u2591\u2554\u2550\u2557 \u00A0\u2302" + std::string(70, ' '));
  EXPECT_EQ(rows[24], std::string(80, ' '));
  v.mode = 0x26;
  v.rows = 60;
  const std::string tall = pc::screen_text(v);
  // Counting newlines also shows that the last row ends in one, which getline above cannot tell.
  EXPECT_EQ(std::count(tall.begin(), tall.end(), '\n'), 60);
}

TEST(ShotFile, JsonHoldsTheWholeAdapterState) {
  // Parsed back before comparing, so the test depends on the values and not on spacing or key
  // order.
  const auto j = nlohmann::json::parse(pc::screen_json(sample_state()));
  EXPECT_EQ(j["mode"], 3);
  EXPECT_EQ(j["rows"], 25);
  EXPECT_EQ(j["cursor"], (nlohmann::json{{"col", 4}, {"row", 2}, {"visible", false}}));
  EXPECT_EQ(j["font"], "user");
  EXPECT_EQ(j["pixel_mask"], 0x7F);
  ASSERT_EQ(j["cells"].size(), 2000u);
  EXPECT_EQ(j["cells"][0], nlohmann::json::array({'O', 0x1E}));
  // Entries are whole cells, so index 8 is column 8, the 0xFF. The JSON keeps the raw code where
  // the text form converts it.
  EXPECT_EQ(j["cells"][8], nlohmann::json::array({0xFF, 0x07}));
  ASSERT_EQ(j["dac"].size(), 256u);
  EXPECT_EQ(j["dac"][7], nlohmann::json::array({42, 42, 42}));
  EXPECT_EQ(j["dac"][255], nlohmann::json::array({1, 2, 3}));
}

TEST(ShotFile, FormatFollowsTheFileEnding) {
  EXPECT_EQ(pc::shot_format_for("a/b.png"), pc::ShotFormat::Png);
  EXPECT_EQ(pc::shot_format_for("b.txt"), pc::ShotFormat::Text);
  EXPECT_EQ(pc::shot_format_for("b.json"), pc::ShotFormat::Json);
  EXPECT_FALSE(pc::shot_format_for("b.gif"));
  // The dot is needed: a bare name equal to an ending gives no format.
  EXPECT_FALSE(pc::shot_format_for("png"));
  std::string error;
  EXPECT_FALSE(pc::write_shot("x.bmp", sample_state(), &error));
  EXPECT_THAT(error, ::testing::HasSubstr("x.bmp"));
}

TEST(ShotFile, PngKeepsEveryPixel) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "kelvra-shot-png";
  std::filesystem::create_directories(dir);
  pc::VideoState v = sample_state();
  // Fills 256 glyphs of 32 bytes. Since 13 is odd, each run of 256 bytes holds every value once,
  // so all bit patterns occur.
  for (int i = 0; i < 256 * 32; ++i) v.font[i] = static_cast<uint8_t>(i * 13);
  // Red rises while green falls and blue stays at 9, so swapped channels would change the picture.
  for (int n = 0; n < 64; ++n)
    v.dac[n] = {static_cast<uint8_t>(n), static_cast<uint8_t>(63 - n), 9};
  const std::string path = (dir / "s.png").string();
  std::string error;
  ASSERT_TRUE(pc::write_shot(path, v, &error)) << error;
  const auto image = pc::read_png(path, &error);
  ASSERT_TRUE(image) << error;
  const auto expected = pc::render_video(v);
  EXPECT_EQ(image->width, expected.width);
  EXPECT_EQ(image->height, expected.height);
  // Compared inside EXPECT_TRUE, so a mismatch does not print every pixel.
  EXPECT_TRUE(image->pixels == expected.pixels);
  std::filesystem::remove_all(dir);
}

// CRC-32 of PNG chunks, so that a test file can carry a header that libpng believes.
uint32_t chunk_crc(const std::string& bytes) {
  // The register starts as all ones and is inverted at the end, as PNG's CRC requires.
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    crc ^= b;
    // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // applied only when a 1 is shifted out.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A damaged or outsized file is refused with a reason; nothing is left allocated (the sanitizer
// build checks) and no giant buffer is taken for what a header claims.
TEST(ShotFile, PngReadRefusesBrokenFiles) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "kelvra-shot-bad-png";
  std::filesystem::create_directories(dir);
  const std::string good_path = (dir / "good.png").string();
  std::string error;
  ASSERT_TRUE(pc::write_shot(good_path, sample_state(), &error)) << error;
  std::stringstream read;
  read << std::ifstream(good_path, std::ios::binary).rdbuf();
  const std::string good = read.str();
  // The signature takes 8 bytes and the chunk length 4, so the type stands at 12. The fixed
  // offsets below rest on this.
  ASSERT_EQ(good.substr(12, 4), "IHDR");

  std::string huge = good;  // width and height 1,000,000, the header's CRC made right again
  // 0x000F4240 is 1,000,000, high byte first. The list form keeps the leading zero byte, at which
  // a plain string literal would end.
  const std::string side = {'\x00', '\x0F', '\x42', '\x40'};
  huge.replace(16, 4, side);
  huge.replace(20, 4, side);
  // The CRC covers the 4 type bytes and 13 data bytes, 12 to 28, but not the length. It is stored
  // right after them, from 29, high byte first.
  const uint32_t crc = chunk_crc(huge.substr(12, 17));
  for (int i = 0; i < 4; ++i) huge[29 + i] = static_cast<char>(crc >> (24 - 8 * i));

  struct Case {
    const char* name;
    std::string bytes;
  };
  const Case cases[] = {
      {"not a PNG at all", "not a png"},
      {"cut off inside the image data", good.substr(0, good.size() / 2)},
      {"a header of a million pixels a side", huge},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = (dir / "bad.png").string();
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // read_png opens it. Opening again truncates the previous case's file.
    std::ofstream(path, std::ios::binary) << c.bytes;
    EXPECT_FALSE(pc::read_png(path, &error));
    EXPECT_THAT(error, ::testing::HasSubstr("not a readable PNG"));
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
