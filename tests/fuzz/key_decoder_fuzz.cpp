// SPDX-License-Identifier: GPL-2.0-or-later
// libFuzzer target: the decoder on any bytes, with and without the timeout, in every charset.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/host/terminal/key_decoder.h"
#include "platform/host/terminal/key_translate.h"

// Takes the first byte as the charset choice and decodes the rest token by token, aborting if the
// decoder stalls, overruns the input or yields a key without make codes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace pc::terminal;
  if (size == 0) return 0;
  const auto charset = static_cast<InputCharset>(data[0] % 3);
  std::span<const uint8_t> in(data + 1, size - 1);
  size_t at = 0;
  while (at < in.size()) {
    Decoded d = decode(in.subspan(at), charset, false);
    // No more bytes will come, so a partial result is retried with the flag set and must then be
    // Found.
    if (d.status == DecodeStatus::Partial) d = decode(in.subspan(at), charset, true);
    if (d.status != DecodeStatus::Found || d.length == 0 || d.length > in.size() - at) std::abort();
    if (d.token.kind == TokenKind::Key) {
      const auto k = pc_key_of(d.token.key);
      if (k && pc::make_codes(*k).count == 0) std::abort();
    }
    at += d.length;
  }
  return 0;
}
