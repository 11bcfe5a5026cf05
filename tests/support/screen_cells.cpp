// screen_cells.cpp: cells of captured screens and key scripts on the headless host.
#include "tests/support/screen_cells.h"

#include <vector>

#include <gtest/gtest.h>

#include "platform/host/headless/key_script.h"

namespace program_test {

uint8_t char_at(const pc::VideoState& v, int col, int row) {
  return v.cells[static_cast<size_t>(((row - 1) * 80 + (col - 1)) * 2)];
}

uint8_t attr_at(const pc::VideoState& v, int col, int row) {
  return v.cells[static_cast<size_t>(((row - 1) * 80 + (col - 1)) * 2 + 1)];
}

std::string row_text(const pc::VideoState& v, int row, int first, int last) {
  std::string out;
  for (int c = first; c <= last; ++c) out += static_cast<char>(char_at(v, c, row));
  return out;
}

void add_key_script(pc::HeadlessHost& host, const std::string& script) {
  std::vector<pc::ScriptKey> keys;
  uint64_t at_ms = 0;
  std::string error;
  EXPECT_TRUE(pc::parse_key_script(script, keys, at_ms, &error)) << error;
  host.add_keys(keys);
}

}  // namespace program_test
