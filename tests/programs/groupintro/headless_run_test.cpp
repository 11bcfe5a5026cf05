// SPDX-License-Identifier: GPL-2.0-or-later
// headless_run_test.cpp: groupintro through the headless-run tool, and the program file's trailer.
#include "tests/support/headless_run.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tools/sauce/sauce.h"

namespace {

namespace fs = std::filesystem;

// Checks groupintro from outside, as a finished executable. The fixture cases run it through the
// headless-run tool with a key script, then compare the files the run leaves behind: redirected
// output, error text and trace. The last case runs nothing; it reads the built program's bytes and
// checks the SAUCE record at their end, first raw and then decoded.
class HeadlessRunTest : public test_support::HeadlessRunFixture {
 protected:
  HeadlessRunTest() : HeadlessRunFixture("groupintro") {}
};

TEST_F(HeadlessRunTest, RedirectedCreditsLandInTheFileAndTheRunEndsCleanly) {
  const int status =
      run({"--keys", "@0x", "--stdout", path("credits.txt"), "--trace", path("trace.jsonl")});
  ASSERT_EQ(status, 0) << read("err.txt");
  EXPECT_EQ(read("credits.txt"), "zorb-tro coded by grey marshal\r\nansis by amber sickle\r\n");
  EXPECT_EQ(read("err.txt"), "");
  EXPECT_EQ(read("out.txt"), "");
  const std::string trace = read("trace.jsonl");
  // The key waits from time 0 but is read only at the tagline's first check: 2.56 ms of palette
  // capture + 10 fades of 304.92 + 1750 of waits = 4801.76. Code 120 is 'x'.
  EXPECT_NE(trace.find("{\"t\":4801.76,\"ev\":\"key\",\"code\":120}"), std::string::npos) << trace;
  // Four more fades and the 7500 ms hold follow the key: 4801.76 + 1219.68 + 7500 = 13521.44.
  EXPECT_NE(trace.find("{\"t\":13521.44,\"ev\":\"exit\",\"status\":0}"), std::string::npos)
      << trace;
}

// On Linux, /dev/full accepts the open and fails each write with ENOSPC, so the error arises
// without filling a disk.
TEST_F(HeadlessRunTest, CreditsThatCannotBeWrittenAreReportedWithStatusOne) {
  // A full disk must not pass for a clean run: one message on standard error, status 1.
  expect_one_failure_message(run({"--keys", "@0x", "--stdout", "/dev/full"}),
                             {"standard output", "No space left on device"});
}

TEST(ProgramFile, EndsWithTheGroupsTrailer) {
  const fs::path program = fs::path(KELVRA_BIN_DIR) / "groupintro";
  ASSERT_TRUE(fs::exists(program)) << program;
  const std::string file = test_support::read_file(program);
  const std::vector<uint8_t> data(file.begin(), file.end());
  // Keeps the subtraction below from wrapping and guarantees that a byte precedes the record.
  ASSERT_GT(data.size(), sauce::kRecordSize + 1);
  const size_t record_at = data.size() - sauce::kRecordSize;
  EXPECT_EQ(data[record_at - 1], 0x1A) << "end-of-file byte before the record";
  EXPECT_EQ(std::string(data.begin() + static_cast<long>(record_at),
                        data.begin() + static_cast<long>(record_at) + 7),
            "SAUCE00");

  const auto record = sauce::decode_trailer(data);
  ASSERT_TRUE(record.has_value());
  EXPECT_EQ(record->title, "VeLK ZoRBTRo");
  EXPECT_EQ(record->author, "GreyMarshal");
  EXPECT_EQ(record->group, ".;:Kelvra:;.");
  ASSERT_EQ(record->date.size(), 8u);
  for (char c : record->date) EXPECT_TRUE(c >= '0' && c <= '9') << record->date;
  // The size leaves out the 0x1A byte too: with a 128-byte record, a 10129-byte file gives
  // record_at 10001 and file_size 10000.
  EXPECT_EQ(record->file_size, record_at - 1) << "the program image without the trailer";
  EXPECT_EQ(record->data_type, 1);
  EXPECT_EQ(record->file_type, 1);
  EXPECT_EQ(record->tinfo[0], 80);
  EXPECT_EQ(record->tinfo[1], 25);
  EXPECT_EQ(record->tinfo[2], 0);
  EXPECT_EQ(record->tinfo[3], 0);
  EXPECT_EQ(record->comments, 0);
  EXPECT_EQ(record->flags, 0);
  // Text fields are padded with blanks; TInfoS, the last 22 bytes, is all zero.
  const std::string title(data.begin() + static_cast<long>(record_at) + 7,
                          data.begin() + static_cast<long>(record_at) + 42);
  // The decoded title came back without its padding, so only the raw field, bytes 7 to 41, can
  // show the 23 blanks.
  EXPECT_EQ(title, "VeLK ZoRBTRo" + std::string(35 - 12, ' '));
  for (size_t i = sauce::kRecordSize - 22; i < sauce::kRecordSize; ++i)
    EXPECT_EQ(data[record_at + i], 0) << i;
}

}  // namespace
