// tools/sauce/sauce.h: the SAUCE metadata record that ANSI-art files and our program files end with.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sauce {

constexpr size_t kRecordSize = 128;

struct Record {
  std::string title;   // up to 35 characters
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // CCYYMMDD
  uint32_t file_size = 0;
  uint8_t data_type = 0;
  uint8_t file_type = 0;
  uint16_t tinfo[4] = {0, 0, 0, 0};
  uint8_t comments = 0;
  uint8_t flags = 0;
};

// The 128 bytes of a version "00" record; text fields padded with blanks, TInfoS all zero.
// Fails (nullopt) when a field is too long or the date is not 8 digits.
std::optional<std::vector<uint8_t>> encode(const Record& record, std::string* error);

// Reads the record that ends data, if there is one ("SAUCE00" 128 bytes from the end). Text
// fields come back with their padding blanks removed.
std::optional<Record> decode_trailer(const std::vector<uint8_t>& data);

}  // namespace sauce
