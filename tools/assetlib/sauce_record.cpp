// sauce_record.cpp: SAUCE record layout (little-endian, fixed offsets, blank-padded text).
#include "tools/assetlib/sauce_record.h"

#include <cstring>

namespace assets {
namespace {

// Separates a file's content from the metadata record at its end, and builds such a record.
// split_sauce works backwards from the end of the data: record, comment block, EOF byte.
// encode_sauce writes the same field offsets that split_sauce reads, so a change to one must be
// made in both.
constexpr size_t kRecord = 128;

// Strips blanks and NULs from the end only; those inside the text stay.
std::string text_field(const Bytes& d, size_t at, size_t width) {
  std::string s(d.begin() + long(at), d.begin() + long(at + width));
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}
uint16_t le16(const Bytes& d, size_t at) { return uint16_t(d[at] | d[at + 1] << 8); }
uint32_t le32(const Bytes& d, size_t at) {
  return uint32_t(d[at]) | uint32_t(d[at + 1]) << 8 | uint32_t(d[at + 2]) << 16 | uint32_t(d[at + 3]) << 24;
}
void put_text(Bytes& d, size_t at, size_t width, const std::string& s) {
  for (size_t i = 0; i < width; ++i) d[at + i] = i < s.size() ? uint8_t(s[i]) : uint8_t(' ');
}
void put16(Bytes& d, size_t at, uint16_t v) { d[at] = uint8_t(v); d[at + 1] = uint8_t(v >> 8); }

}  // namespace

SauceSplit split_sauce(const Bytes& data) {
  SauceSplit split;
  split.content_size = data.size();
  // Must come before the subtraction below, which would wrap around for shorter data.
  if (data.size() < kRecord) return split;
  const size_t at = data.size() - kRecord;
  if (std::memcmp(&data[at], "SAUCE00", 7) != 0) return split;
  SauceRecord r;
  r.title = text_field(data, at + 7, 35);
  r.author = text_field(data, at + 42, 20);
  r.group = text_field(data, at + 62, 20);
  r.date = text_field(data, at + 82, 8);
  r.file_size = le32(data, at + 90);
  r.data_type = data[at + 94];
  r.file_type = data[at + 95];
  r.tinfo1 = le16(data, at + 96);
  r.tinfo2 = le16(data, at + 98);
  r.tinfo3 = le16(data, at + 100);
  r.tinfo4 = le16(data, at + 102);
  r.comments = data[at + 104];
  r.flags = data[at + 105];
  size_t content = at;
  // A 5-byte mark and 64 bytes a comment: 2 comments take 133 bytes. If the mark isn't exactly
  // there, the count is disregarded and those bytes stay content.
  const size_t comment_block = 5 + 64 * size_t(r.comments);
  if (r.comments > 0 && content >= comment_block &&
      std::memcmp(&data[content - comment_block], "COMNT", 5) == 0)
    content -= comment_block;
  // At most one EOF byte is dropped; a second one before it remains content.
  if (content > 0 && data[content - 1] == 0x1A) --content;
  split.record = r;
  split.content_size = content;
  return split;
}

Bytes encode_sauce(const SauceRecord& r) {
  Bytes d(kRecord + 1, 0);
  d[0] = 0x1A;
  // Every offset is shifted by one because the EOF byte comes first.
  const size_t at = 1;
  std::memcpy(&d[at], "SAUCE00", 7);
  put_text(d, at + 7, 35, r.title);
  put_text(d, at + 42, 20, r.author);
  put_text(d, at + 62, 20, r.group);
  put_text(d, at + 82, 8, r.date);
  for (int i = 0; i < 4; ++i) d[at + 90 + size_t(i)] = uint8_t(r.file_size >> (8 * i));
  d[at + 94] = r.data_type;
  d[at + 95] = r.file_type;
  put16(d, at + 96, r.tinfo1);
  put16(d, at + 98, r.tinfo2);
  put16(d, at + 100, r.tinfo3);
  put16(d, at + 102, r.tinfo4);
  // Written as 0 whatever r.comments holds, because no comment block is put out and a count would
  // promise one.
  d[at + 104] = 0;
  d[at + 105] = r.flags;
  return d;
}

}  // namespace assets
