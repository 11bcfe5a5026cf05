// screen_cells.h: the cells of a captured 80-column screen, and key scripts for a headless host.
#pragma once

#include <cstdint>
#include <string>

#include "platform/host/headless/headless_host.h"
#include "platform/machine.h"

namespace program_test {

// One cell of a captured screen (1-based column and row).
uint8_t char_at(const pc::VideoState& v, int col, int row);
uint8_t attr_at(const pc::VideoState& v, int col, int row);
// Characters of a row from first to last column, as bytes.
std::string row_text(const pc::VideoState& v, int row, int first = 1, int last = 80);

// Queues the keys of a script (headless-run's syntax) on the host; a fault in it fails the test.
void add_key_script(pc::HeadlessHost& host, const std::string& script);

}  // namespace program_test
