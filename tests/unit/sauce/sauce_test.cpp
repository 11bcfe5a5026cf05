// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/sauce/sauce_test.cpp: the SAUCE record as the programs' files carry it.
#include "tools/sauce/sauce.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Binary mode keeps the bytes unchanged. A file that cannot be opened gives an empty vector, which
// the caller's size check then reports.
std::vector<uint8_t> read_all(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Sauce, EncodesEveryFieldAtItsOffset) {
  sauce::Record r;
  r.title = "Kelvra Application Generator";
  r.author = "GreyMarshal";
  r.group = ".;:Kelvra:;.";
  r.date = "20261222";
  // Four different bytes make the byte order visible: the lowest, 0x04, must come first at offset
  // 90 and the highest, 0x01, last at 93.
  r.file_size = 0x01020304;
  r.data_type = 1;
  r.file_type = 1;
  r.tinfo[0] = 80;
  r.tinfo[1] = 25;
  std::string error;
  // The result is empty when a field is refused, and error then says why, so it is printed if the
  // assertion fails.
  auto bytes = sauce::encode(r, &error);
  ASSERT_TRUE(bytes) << error;
  ASSERT_EQ(bytes->size(), 128u);
  const auto text = [&](size_t off, size_t n) {
    return std::string(bytes->begin() + off, bytes->begin() + off + n);
  };
  EXPECT_EQ(text(0, 7), "SAUCE00");
  // Text fields are filled up with spaces: the title has 28 characters and gets 7 more to reach
  // 35. Each field starts where the one before ends, 7 + 35 = 42 and 42 + 20 = 62.
  EXPECT_EQ(text(7, 35), "Kelvra Application Generator       ");
  EXPECT_EQ(text(42, 20), "GreyMarshal         ");
  EXPECT_EQ(text(62, 20), ".;:Kelvra:;.        ");
  EXPECT_EQ(text(82, 8), "20261222");
  EXPECT_EQ((*bytes)[90], 0x04);
  EXPECT_EQ((*bytes)[93], 0x01);
  EXPECT_EQ((*bytes)[94], 1);
  EXPECT_EQ((*bytes)[95], 1);
  // The tinfo values take two bytes each, low byte first, so the second one starts at 98.
  EXPECT_EQ((*bytes)[96], 80);
  EXPECT_EQ((*bytes)[98], 25);
  // The fields left unset, among them the comment count at 104, the flags at 105 and the font from
  // 106, must be zero and not spaces.
  for (size_t i = 100; i < 128; ++i) EXPECT_EQ((*bytes)[i], 0) << "byte " << i;
}

TEST(Sauce, RefusesFieldsThatDoNotFit) {
  struct Case {
    const char* what;
    sauce::Record record;
  };
  // The shared base has a valid date, so each case below is refused for the one field it changes.
  sauce::Record ok;
  ok.date = "20261222";
  sauce::Record long_title = ok, bad_date = ok, long_group = ok, long_font = ok;
  // The lengths are one past each limit: 36 for a title of 35, 21 for a group of 20, 23 for a font
  // of 22. The date is one short of its eight digits.
  long_title.title = std::string(36, 'x');
  long_group.group = std::string(21, 'g');
  bad_date.date = "2026122";
  long_font.font = std::string(23, 'f');
  for (const Case& c : {Case{"title", long_title}, Case{"group", long_group},
                        Case{"date", bad_date}, Case{"font", long_font}}) {
    std::string error;
    EXPECT_FALSE(sauce::encode(c.record, &error)) << c.what;
    // The label doubles as the expected text: the message has to name the field at fault.
    EXPECT_NE(error.find(c.what), std::string::npos) << error;
  }
}

TEST(Sauce, FontNameAndLetterSpacingRoundTrip) {
  sauce::Record r;
  r.date = "19961222";
  r.font = "IBM VGA50";
  // The two bits share one byte and come out as 0x03 at offset 105. The low bit is what ice()
  // reports.
  r.flags = sauce::kLetterSpacing8 | 0x01;
  // The error pointer may be null when the caller does not want the message.
  const auto bytes = sauce::encode(r, nullptr);
  ASSERT_TRUE(bytes);
  // The font field runs from 106 to the end of the record. Nine characters end at 115, and the
  // rest is zeros, unlike the space-filled title.
  EXPECT_EQ(std::string(bytes->begin() + 106, bytes->begin() + 115), "IBM VGA50");
  for (size_t i = 115; i < 128; ++i)
    EXPECT_EQ((*bytes)[i], 0) << "TInfoS is padded with zeros, byte " << i;
  EXPECT_EQ((*bytes)[105], 0x03);
  // The record is accepted without an end-of-file byte before it.
  const auto back = sauce::decode_trailer(*bytes);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->font, "IBM VGA50");
  EXPECT_EQ(back->flags & sauce::kLetterSpacingMask, sauce::kLetterSpacing8);
  EXPECT_TRUE(back->ice());
}

TEST(Sauce, TrailerCutsLongFieldsAndWritesNoCommentCount) {
  sauce::Record r;
  // encode() refuses a title of 36 characters, while encode_trailer() has no error to return and
  // cuts this one to 35.
  r.title = std::string(40, 't');
  r.comments = 3;
  r.flags = 1;
  const std::vector<uint8_t> trailer = sauce::encode_trailer(r);
  // One end-of-file byte and the 128 of the record, so each offset here is one more than in the
  // record: the title starts at 8, not 7, and the date at 83, not 82.
  ASSERT_EQ(trailer.size(), 129u);
  EXPECT_EQ(trailer[0], 0x1A);
  EXPECT_EQ(std::string(trailer.begin() + 8, trailer.begin() + 43), std::string(35, 't'));
  EXPECT_EQ(std::string(trailer.begin() + 83, trailer.begin() + 91), std::string(8, ' '))
      << "empty date";
  EXPECT_EQ(trailer[1 + 104], 0) << "no comment block follows";
  const auto back = sauce::decode_trailer(trailer);
  ASSERT_TRUE(back);
  EXPECT_TRUE(back->ice());
  EXPECT_EQ(back->title, std::string(35, 't'));
}

TEST(Sauce, SplitFindsWhereTheFilesOwnDataEnds) {
  const std::vector<uint8_t> art = {'a', 'r', 't'};
  sauce::Record with_comment;
  with_comment.comments = 1;
  // The record says that one comment line comes before it. The cases below keep or break that
  // promise.
  const std::vector<uint8_t> record = sauce::encode_padded(with_comment);
  std::vector<uint8_t> comment = {'C', 'O', 'M', 'N', 'T'};
  // A comment block is the five letters of its mark and then one space-filled line of fixed size.
  comment.resize(5 + sauce::kCommentLineSize, ' ');

  struct Case {
    const char* what;
    std::vector<std::vector<uint8_t>> parts;
    bool has_record;
    size_t content_size;
  };
  const std::vector<uint8_t> eof = {0x1A};
  // The art is three bytes, so 3 is the answer wherever it is present. In the third case the
  // record counts a comment that is not there, and split() must not take the comment's length off
  // the size just because of the count.
  const Case cases[] = {
      {"no record", {art}, false, 3},
      {"record and its comment", {art, eof, comment, record}, true, 3},
      {"record without the comment it counts", {art, eof, record}, true, 3},
      {"no end-of-file byte", {art, comment, record}, true, 3},
      {"nothing but the record", {record}, true, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> data;
    for (const auto& part : c.parts) data.insert(data.end(), part.begin(), part.end());
    const sauce::Split split = sauce::split(data);
    EXPECT_EQ(split.record.has_value(), c.has_record) << c.what;
    EXPECT_EQ(split.content_size, c.content_size) << c.what;
  }
}

TEST(Sauce, AppendToolEndsTheFileOnceWithItsOwnSize) {
  // The process id in the name keeps test processes that run at the same time out of each other's
  // folder.
  const auto dir =
      std::filesystem::temp_directory_path() / ("sauce_test_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto file = dir / "prog";
  { std::ofstream(file, std::ios::binary) << std::string(1000, 'p'); }
  const std::string tool = (std::filesystem::path(KELVRA_BIN_DIR) / "sauce-append").string();
  // The command goes through a shell: without the quotes the semicolons in the group would end the
  // command, and the space would split the title.
  const std::string cmd = tool + " " + file.string() +
                          " --title 'VeLK ZoRBTRo' --author GreyMarshal --group '.;:Kelvra:;.' "
                          "--date 20261222 --tinfo1 80 --tinfo2 25";
  for (int run = 0; run < 2; ++run) {  // a second run replaces the trailer instead of adding one
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const auto data = read_all(file);
    // 1129 bytes after both runs. Adding a second trailer would give 1258.
    ASSERT_EQ(data.size(), 1000u + 1 + 128);
    EXPECT_EQ(data[1000], 0x1A);
    auto r = sauce::decode_trailer(data);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->title, "VeLK ZoRBTRo");
    // The size of the program's own data, also on the second run, when the file is already 1129
    // bytes long on entry.
    EXPECT_EQ(r->file_size, 1000u);
    EXPECT_EQ(r->tinfo[0], 80);
    EXPECT_EQ(r->tinfo[1], 25);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
