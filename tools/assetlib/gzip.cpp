// SPDX-License-Identifier: GPL-2.0-or-later
// gzip.cpp: gzip unpacking through zlib.
#include "tools/assetlib/gzip.h"

#include <zlib.h>

#include "tools/assetlib/asset_error.h"

namespace assets {

Bytes gunzip_if_needed(const Bytes& data, const std::string& name) {
  if (data.size() < 2 || data[0] != 0x1F || data[1] != 0x8B) return data;
  z_stream z{};
  if (inflateInit2(&z, 15 + 16) != Z_OK) throw AssetError(name, 0, 0, "zlib initialisation failed");
  Bytes out;
  uint8_t chunk[16384];
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    z.next_out = chunk;
    z.avail_out = sizeof chunk;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      throw AssetError(name, 0, 0, "broken gzip data");
    }
    out.insert(out.end(), chunk, chunk + (sizeof chunk - z.avail_out));
    // A small file can unpack to any size: no more than a plain input may hold.
    if (out.size() > kMaxInputBytes) {
      inflateEnd(&z);
      throw AssetError(name, 0, 0,
                       "unpacks to more than " + std::to_string(kMaxInputBytes) + " bytes");
    }
    if (rc == Z_OK && z.avail_in == 0 && z.avail_out != 0) {
      inflateEnd(&z);
      throw AssetError(name, 0, 0, "truncated gzip data");
    }
  }
  inflateEnd(&z);
  return out;
}

}  // namespace assets
