// sauce_record.h: the SAUCE metadata record that ends ANSI-art files: finding, reading, writing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tools/assetlib/file_io.h"

namespace assets {

struct SauceRecord {
  std::string title, author, group, date;  // blanks removed at the end
  uint32_t file_size = 0;
  uint8_t data_type = 0, file_type = 0;
  uint16_t tinfo1 = 0, tinfo2 = 0, tinfo3 = 0, tinfo4 = 0;
  uint8_t comments = 0, flags = 0;
  bool ice() const { return flags & 0x01; }
};

struct SauceSplit {
  std::optional<SauceRecord> record;
  size_t content_size = 0;  // bytes before the comment block and record (and an EOF byte 0x1A)
};

// Finds a record "SAUCE00" in the last 128 bytes, and the comment block before it if it says
// it has one. Without a record the whole data is content.
SauceSplit split_sauce(const Bytes& data);

// 0x1A, then the 128-byte record (version "00", no comment block). Fields longer than their
// width are cut.
Bytes encode_sauce(const SauceRecord& record);

}  // namespace assets
