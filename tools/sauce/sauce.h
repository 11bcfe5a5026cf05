// SPDX-License-Identifier: GPL-2.0-or-later
// tools/sauce/sauce.h: the SAUCE metadata record that ANSI-art files and our program files end
// with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sauce {

constexpr size_t kRecordSize = 128;
constexpr size_t kCommentLineSize = 64;  // a comment block is "COMNT" and this many bytes a line

struct Record {
  std::string title;   // up to 35 characters
  std::string author;  // up to 20
  std::string group;   // up to 20
  std::string date;    // CCYYMMDD
  uint32_t file_size = 0;
  uint8_t data_type = 0;
  uint8_t file_type = 0;
  uint16_t tinfo[4] = {0, 0, 0, 0};
  uint8_t comments = 0;  // lines of the comment block before the record
  uint8_t flags = 0;
  std::string font;  // TInfoS: the font a viewer should use ("IBM VGA"), up to 22 characters

  bool ice() const { return (flags & 0x01) != 0; }  // bit 0: blink off, bright backgrounds
};

// TFlags bits 1-2: the letter spacing a viewer gives a text picture.
constexpr uint8_t kLetterSpacingMask = 0x06;
constexpr uint8_t kLetterSpacing8 = 0x02;
constexpr uint8_t kLetterSpacing9 = 0x04;

// The 128 bytes of a version "00" record; text fields padded with blanks, TInfoS with zeros.
// Fails (nullopt) when a field is too long or the date is not 8 digits.
std::optional<std::vector<uint8_t>> encode(const Record& record, std::string* error);

// The same 128 bytes for any record: text fields longer than their width are cut.
std::vector<uint8_t> encode_padded(const Record& record);

// What a file ends with when it has no comment block: the end-of-file byte 0x1A, then the
// record (cut to width, comments 0).
std::vector<uint8_t> encode_trailer(const Record& record);

// Reads the record that ends data, if there is one ("SAUCE00" 128 bytes from the end). Text
// fields come back with their padding blanks removed.
std::optional<Record> decode_trailer(const std::vector<uint8_t>& data);

// A file split into its own data and its trailer.
struct Split {
  std::optional<Record> record;
  size_t content_size = 0;  // bytes before the comment block, the record and an end-of-file byte
};

// The record that ends data, the comment block before it if the record counts one and it is
// there, and where the file's own data ends. Without a record the whole data is content.
Split split(const std::vector<uint8_t>& data);

}  // namespace sauce
