// SPDX-License-Identifier: GPL-2.0-or-later
// file_io.cpp: whole-file reads and write-then-rename replacement.
#include "tools/assetlib/file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "tools/assetlib/asset_error.h"

namespace assets {

Bytes read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw AssetError(path, 0, 0, std::string("cannot open: ") + std::strerror(errno));
  Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw AssetError(path, 0, 0, "read error");
  return data;
}

void write_file(const std::string& path, const Bytes& data) {
  const std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) throw AssetError(path, 0, 0, std::string("cannot create: ") + std::strerror(errno));
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    out.flush();
    if (!out) {
      std::remove(tmp.c_str());
      throw AssetError(path, 0, 0, "write error; the old file is left as it was");
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    std::remove(tmp.c_str());
    throw AssetError(path, 0, 0, std::string("cannot replace: ") + std::strerror(errno));
  }
}

void write_file(const std::string& path, const std::string& text) {
  write_file(path, Bytes(text.begin(), text.end()));
}

std::string base_name(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace assets
