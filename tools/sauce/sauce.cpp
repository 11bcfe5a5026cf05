// SPDX-License-Identifier: GPL-2.0-or-later
// tools/sauce/sauce.cpp: encoding and decoding of the SAUCE record.
#include "tools/sauce/sauce.h"

#include <algorithm>
#include <cstring>

namespace sauce {
namespace {

constexpr size_t kFontSize = 22;  // TInfoS, a zero-padded string

// Lengths are counted in bytes, so a character that UTF-8 writes as two bytes uses up two places.
// error may be null when the caller wants no message.
bool fits(size_t width, const std::string& text, const char* field, std::string* error) {
  if (text.size() > width) {
    if (error)
      *error = std::string(field) + " is longer than " + std::to_string(width) + " characters";
    return false;
  }
  return true;
}

// Writes exactly width bytes, cutting longer text and filling up with blanks. The caller must have
// sized out to at least offset + width.
void put_text(std::vector<uint8_t>& out, size_t offset, size_t width, const std::string& text) {
  for (size_t i = 0; i < width; ++i)
    out[offset + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '};
}

void put_u16(std::vector<uint8_t>& out, size_t offset, uint16_t v) {
  out[offset] = static_cast<uint8_t>(v & 0xFF);
  out[offset + 1] = static_cast<uint8_t>(v >> 8);
}

// Strips both kinds of padding, blanks and zeros, so it serves the text fields and the font name
// alike. Blanks that ended the original text go too; zeros inside it stay.
std::string get_text(const uint8_t* p, size_t width) {
  std::string s(reinterpret_cast<const char*>(p), width);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::optional<std::vector<uint8_t>> encode(const Record& r, std::string* error) {
  // Only the form is checked, eight digits, not whether the calendar has such a day.
  if (r.date.size() != 8 ||
      !std::all_of(r.date.begin(), r.date.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (error) *error = "date must be 8 digits (CCYYMMDD)";
    return std::nullopt;
  }
  // The checks stop at the first field that is too long, so error names that one.
  if (!fits(35, r.title, "title", error) || !fits(20, r.author, "author", error) ||
      !fits(20, r.group, "group", error) || !fits(kFontSize, r.font, "font name", error))
    return std::nullopt;
  return encode_padded(r);
}

std::vector<uint8_t> encode_padded(const Record& r) {
  std::vector<uint8_t> out(kRecordSize, 0);
  std::memcpy(out.data(), "SAUCE00", 7);
  put_text(out, 7, 35, r.title);
  put_text(out, 42, 20, r.author);
  put_text(out, 62, 20, r.group);
  put_text(out, 82, 8, r.date);
  for (int i = 0; i < 4; ++i)
    out[90 + static_cast<size_t>(i)] = static_cast<uint8_t>(r.file_size >> (8 * i));
  out[94] = r.data_type;
  out[95] = r.file_type;
  for (size_t i = 0; i < 4; ++i) put_u16(out, 96 + 2 * i, r.tinfo[i]);
  out[104] = r.comments;
  out[105] = r.flags;
  // No padding is written here: the vector was created full of zeros, and the font's 22 bytes from
  // offset 106 end the record at 128.
  for (size_t i = 0; i < kFontSize && i < r.font.size(); ++i)
    out[106 + i] = static_cast<uint8_t>(r.font[i]);
  return out;
}

std::vector<uint8_t> encode_trailer(const Record& record) {
  // Works on a copy, so the caller's record keeps its count. The count must be 0 because no
  // comment block is written, and split would look for one.
  Record alone = record;
  alone.comments = 0;
  std::vector<uint8_t> out = {0x1A};
  const std::vector<uint8_t> bytes = encode_padded(alone);
  out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

std::optional<Record> decode_trailer(const std::vector<uint8_t>& data) {
  // Keeps the pointer below from landing before the start of data.
  if (data.size() < kRecordSize) return std::nullopt;
  const uint8_t* p = data.data() + data.size() - kRecordSize;
  if (std::memcmp(p, "SAUCE00", 7) != 0) return std::nullopt;
  Record r;
  r.title = get_text(p + 7, 35);
  r.author = get_text(p + 42, 20);
  r.group = get_text(p + 62, 20);
  r.date = get_text(p + 82, 8);
  // The top byte is widened to unsigned before its shift, since 0x80 or more shifted by 24 would
  // not fit a signed int.
  r.file_size = static_cast<uint32_t>(p[90] | (p[91] << 8) | (p[92] << 16)) |
                (static_cast<uint32_t>(p[93]) << 24);
  r.data_type = p[94];
  r.file_type = p[95];
  for (size_t i = 0; i < 4; ++i) r.tinfo[i] = get_u16(p + 96 + 2 * i);
  r.comments = p[104];
  r.flags = p[105];
  r.font = get_text(p + 106, kFontSize);
  return r;
}

Split split(const std::vector<uint8_t>& data) {
  Split result;
  result.content_size = data.size();
  result.record = decode_trailer(data);
  if (!result.record) return result;
  size_t content = data.size() - kRecordSize;
  // The block's size follows from the record's count: two comment lines make 5 + 2 * 64 = 133
  // bytes.
  const size_t comment_block = 5 + kCommentLineSize * result.record->comments;
  // The size test comes first so that memcmp stays inside data. When the block is not where the
  // count puts it, nothing is cut and those bytes remain content.
  if (result.record->comments > 0 && content >= comment_block &&
      std::memcmp(data.data() + content - comment_block, "COMNT", 5) == 0)
    content -= comment_block;
  // At most one end-of-file byte is dropped. A file of 1129 bytes without comments gives 1129 -
  // 128 = 1001, and with 0x1A at index 1000 its content is 1000 bytes.
  if (content > 0 && data[content - 1] == 0x1A) --content;
  result.content_size = content;
  return result;
}

}  // namespace sauce
