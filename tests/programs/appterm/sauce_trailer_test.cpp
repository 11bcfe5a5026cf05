// SPDX-License-Identifier: GPL-2.0-or-later
// sauce_trailer_test.cpp: the built appterm program file ends with its SAUCE trailer, read back
// field by field.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "appterm_run.h"
#include "tools/sauce/sauce.h"

namespace appterm_test {
namespace {

namespace fs = std::filesystem;

TEST(SauceTrailer, EndsTheProgramFileAfterItsImage) {
  const std::string file = read_file(fs::path(KELVRA_BIN_DIR) / "appterm");
  ASSERT_GT(file.size(), 129u);
  const std::vector<uint8_t> bytes(file.begin(), file.end());
  const size_t record = bytes.size() - 128;

  // The raw record: end-of-file byte, id and version, padded text fields, numbers little-endian.
  EXPECT_EQ(bytes[record - 1], 0x1A);
  EXPECT_EQ(file.substr(record, 7), "SAUCE00");
  EXPECT_EQ(file.substr(record + 7, 35), "Kelvra Application Generator       ");
  EXPECT_EQ(file.substr(record + 42, 20), "GreyMarshal         ");
  EXPECT_EQ(file.substr(record + 62, 20), ".;:Kelvra:;.        ");
  const std::string date = file.substr(record + 82, 8);
  for (char digit : date) EXPECT_TRUE(digit >= '0' && digit <= '9') << date;
  EXPECT_EQ(date.substr(0, 2), "20") << date;
  EXPECT_EQ(file.substr(record + 106, 22), std::string(22, '\0')) << "TInfoS";

  const std::optional<sauce::Record> sauce = sauce::decode_trailer(bytes);
  ASSERT_TRUE(sauce);
  EXPECT_EQ(sauce->title, "Kelvra Application Generator");
  EXPECT_EQ(sauce->author, "GreyMarshal");
  EXPECT_EQ(sauce->group, ".;:Kelvra:;.");
  EXPECT_EQ(sauce->date, date);
  // The program image alone: the file without its end-of-file byte and record.
  EXPECT_EQ(sauce->file_size, bytes.size() - 129);
  EXPECT_NE(sauce->file_size, bytes.size());
  EXPECT_EQ(sauce->data_type, 1);
  EXPECT_EQ(sauce->file_type, 1);
  EXPECT_EQ(sauce->tinfo[0], 80);
  EXPECT_EQ(sauce->tinfo[1], 25);
  EXPECT_EQ(sauce->tinfo[2], 0);
  EXPECT_EQ(sauce->tinfo[3], 0);
  EXPECT_EQ(sauce->comments, 0);
  EXPECT_EQ(sauce->flags, 0);
}

}  // namespace
}  // namespace appterm_test
