// tools/sauce/sauce.cpp: encoding and decoding of the SAUCE record.
#include "tools/sauce/sauce.h"

#include <algorithm>
#include <cstring>

namespace sauce {
namespace {

bool put_text(std::vector<uint8_t>& out, size_t offset, size_t width, const std::string& text,
              const char* field, std::string* error) {
  if (text.size() > width) {
    if (error) *error = std::string(field) + " is longer than " + std::to_string(width) + " characters";
    return false;
  }
  std::fill(out.begin() + static_cast<long>(offset), out.begin() + static_cast<long>(offset + width), ' ');
  std::copy(text.begin(), text.end(), out.begin() + static_cast<long>(offset));
  return true;
}

void put_u16(std::vector<uint8_t>& out, size_t offset, uint16_t v) {
  out[offset] = static_cast<uint8_t>(v & 0xFF);
  out[offset + 1] = static_cast<uint8_t>(v >> 8);
}

std::string get_text(const uint8_t* p, size_t width) {
  std::string s(reinterpret_cast<const char*>(p), width);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

uint16_t get_u16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

}  // namespace

std::optional<std::vector<uint8_t>> encode(const Record& r, std::string* error) {
  std::vector<uint8_t> out(kRecordSize, 0);
  std::memcpy(out.data(), "SAUCE00", 7);
  if (r.date.size() != 8 || !std::all_of(r.date.begin(), r.date.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    if (error) *error = "date must be 8 digits (CCYYMMDD)";
    return std::nullopt;
  }
  if (!put_text(out, 7, 35, r.title, "title", error) || !put_text(out, 42, 20, r.author, "author", error) ||
      !put_text(out, 62, 20, r.group, "group", error) || !put_text(out, 82, 8, r.date, "date", error))
    return std::nullopt;
  for (int i = 0; i < 4; ++i) out[90 + static_cast<size_t>(i)] = static_cast<uint8_t>(r.file_size >> (8 * i));
  out[94] = r.data_type;
  out[95] = r.file_type;
  for (size_t i = 0; i < 4; ++i) put_u16(out, 96 + 2 * i, r.tinfo[i]);
  out[104] = r.comments;
  out[105] = r.flags;
  return out;  // 106..127: TInfoS, zero
}

std::optional<Record> decode_trailer(const std::vector<uint8_t>& data) {
  if (data.size() < kRecordSize) return std::nullopt;
  const uint8_t* p = data.data() + data.size() - kRecordSize;
  if (std::memcmp(p, "SAUCE00", 7) != 0) return std::nullopt;
  Record r;
  r.title = get_text(p + 7, 35);
  r.author = get_text(p + 42, 20);
  r.group = get_text(p + 62, 20);
  r.date = get_text(p + 82, 8);
  r.file_size = static_cast<uint32_t>(p[90] | (p[91] << 8) | (p[92] << 16)) | (static_cast<uint32_t>(p[93]) << 24);
  r.data_type = p[94];
  r.file_type = p[95];
  for (size_t i = 0; i < 4; ++i) r.tinfo[i] = get_u16(p + 96 + 2 * i);
  r.comments = p[104];
  r.flags = p[105];
  return r;
}

}  // namespace sauce
