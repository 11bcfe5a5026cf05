// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/host/null/null_host_test.cpp: the null host's keys from standard input and its end.
#include "platform/host/null/null_host.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/host/null/stdin_keys.h"
#include "platform/machine/machine.h"
#include "platform/machine/pc.h"

namespace pc_test {
namespace {

using Codes = std::vector<std::pair<uint8_t, uint8_t>>;  // ascii, scan

Codes decode(pc::StdinKeyDecoder& decoder, const std::string& bytes) {
  Codes out;
  for (const pc::PcKey& key :
       decoder.feed({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}))
    out.push_back({key.stroke.ascii, key.stroke.scan});
  return out;
}

struct DecodeCase {
  const char* what;
  std::string bytes;
  Codes keys;
};

inline std::ostream& operator<<(std::ostream& os, const DecodeCase& c) { return os << c.what; }

class StdinDecodeTest : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(StdinDecodeTest, PlainBytesBecomeKeys) {
  pc::StdinKeyDecoder decoder;
  EXPECT_EQ(decode(decoder, GetParam().bytes), GetParam().keys) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, StdinDecodeTest,
    ::testing::Values(
        DecodeCase{"printable", "aZ 1", {{'a', 0x1E}, {'Z', 0x2C}, {' ', 0x39}, {'1', 0x02}}},
        DecodeCase{"CR, LF and a CR LF pair are one Enter each",
                   "\r\n\n\r",
                   {{13, 0x1C}, {13, 0x1C}, {13, 0x1C}}},
        DecodeCase{"delete and backspace", "\x7f\b", {{8, 0x0E}, {8, 0x0E}}},
        DecodeCase{"Ctrl-C", "\x03", {{3, 0x2E}}},
        DecodeCase{"Esc and Tab", "\x1b\t", {{27, 0x01}, {9, 0x0F}}},
        DecodeCase{"bytes of 0x80 up and zero are skipped",
                   std::string("\xc3\xa9\0x", 4),
                   {{'x', 0x2D}}}));

TEST(StdinDecoder, ACrLfPairSplitAcrossReadsIsStillOneEnter) {
  pc::StdinKeyDecoder decoder;
  EXPECT_EQ(decode(decoder, "a\r"), (Codes{{'a', 0x1E}, {13, 0x1C}}));
  EXPECT_EQ(decode(decoder, "\nb"), (Codes{{'b', 0x30}}));
}

std::vector<uint16_t>& read_codes() {
  static std::vector<uint16_t> codes;
  return codes;
}

int read_keys_forever() {
  for (;;) read_codes().push_back(bios_read_key());
}

// A program run on the null host with this input on a pipe that ends there: its status, and
// every key code it read in read_codes().
int run_on_input(const std::string& input, int (*entry)()) {
  int fds[2];
  if (::pipe(fds) != 0) return -1;
  const bool written =
      ::write(fds[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
  ::close(fds[1]);
  auto host = pc::open_null_host(fds[0]);
  pc::Machine machine(*host);
  read_codes().clear();
  const int status = written ? machine.run(entry) : -1;
  ::close(fds[0]);
  return status;
}

// Input from a pipe that ends: the keys given, then the break key, then status 130, told of
// once.
TEST(NullHost, KeysFromInputThenABreakAtItsEnd) {
  testing::internal::CaptureStderr();
  const int status = run_on_input("ab\r\n\x7f", &read_keys_forever);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 130);
  EXPECT_EQ(read_codes(), (std::vector<uint16_t>{0x1E61, 0x3062, 0x1C0D, 0x0E08, 0x0000}));
  EXPECT_NE(said.find(": no keyboard: standard input has ended, so the break key ends the program"),
            std::string::npos)
      << said;
}

int read_one_key_and_end() {
  read_codes().push_back(bios_read_key());
  return 0;
}

// A program that takes the break key as any key and ends by itself: nothing is said of it.
TEST(NullHost, NoWordOfTheBreakKeyWhenTheProgramEndsByItself) {
  testing::internal::CaptureStderr();
  const int status = run_on_input("", &read_one_key_and_end);
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_EQ(status, 0);
  EXPECT_EQ(read_codes(), (std::vector<uint16_t>{0x0000}));
  EXPECT_EQ(said, "");
}

// The first key, then a while busy (the rest arrives meanwhile), then every key up to Enter.
int read_keys_after_a_pause() {
  read_codes().push_back(bios_read_key());
  delay_ms(200);
  while ((read_codes().back() & 0xFF) != '\r') read_codes().push_back(bios_read_key());
  return 0;
}

// 2,000 keys at once, far more than the BIOS queue holds: the host reads on only as the
// program takes them, so every key arrives, in order.
TEST(NullHost, AFloodOfKeysArrivesWholeAndInOrder) {
  std::string input;
  for (int i = 0; i < 2000; ++i) input += static_cast<char>('a' + i % 26);
  input += '\r';
  EXPECT_EQ(run_on_input(input, &read_keys_after_a_pause), 0);
  std::string typed;
  for (const uint16_t code : read_codes()) typed += static_cast<char>(code & 0xFF);
  EXPECT_EQ(typed.size(), input.size());
  const auto [lost, _] = std::mismatch(input.begin(), input.end(), typed.begin(), typed.end());
  EXPECT_EQ(lost - input.begin(), static_cast<ptrdiff_t>(input.size()))
      << "the keys are the same up to here";
}

uint8_t& port_seen() {
  static uint8_t code = 0;
  return code;
}

int look_at_the_keyboard() {
  bios_key_waiting();  // one BIOS poll's time: the host finds the input's end meanwhile
  port_seen() = inp(0x60);
  return bios_key_waiting() ? 0 : 1;
}

// A program that only watches port 0x60 sees a key go down when the input ends.
TEST(NullHost, AtTheEndOfInputCtrlGoesDownOnPort60) {
  EXPECT_EQ(run_on_input("", &look_at_the_keyboard), 0) << "the break keystroke waits in the queue";
  EXPECT_EQ(port_seen(), 0x1D);
}

}  // namespace
}  // namespace pc_test
