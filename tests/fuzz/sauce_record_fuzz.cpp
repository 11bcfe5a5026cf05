// SPDX-License-Identifier: GPL-2.0-or-later
// sauce_record_fuzz.cpp: libFuzzer target: any file's trailer splits off within the file, and a
// record read back from its own encoding is the same record.
#include <cstddef>
#include <cstdint>

#include "tools/sauce/sauce.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> file(data, data + size);
  const sauce::Split split = sauce::split(file);
  if (split.content_size > file.size()) __builtin_trap();
  if (split.record) {
    const auto again = sauce::decode_trailer(sauce::encode_padded(*split.record));
    if (!again || again->title != split.record->title || again->date != split.record->date ||
        again->file_size != split.record->file_size || again->flags != split.record->flags)
      __builtin_trap();
  }
  return 0;
}
