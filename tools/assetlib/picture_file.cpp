// SPDX-License-Identifier: GPL-2.0-or-later
// picture_file.cpp: picture format dispatch.
#include "tools/assetlib/picture_file.h"

#include "tools/assetlib/ansi_reader.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/bin_screen.h"

namespace assets {
// Picks the reader by the path's ending, which must be wholly lower or upper case: "x.Ans" is
// refused. read_picture loads the file first, so a missing file is reported before a wrong
// extension.
Screen parse_picture(const Bytes& data, const std::string& path, int rows) {
  if (path.ends_with(".ans") || path.ends_with(".ANS")) return parse_ansi(data, rows, path).screen;
  if (path.ends_with(".bin") || path.ends_with(".BIN")) return parse_bin(data, rows, path);
  throw AssetError(path, 0, 0, "a picture must be a .ans or a .bin file");
}

Screen read_picture(const std::string& path, int rows) {
  return parse_picture(read_file(path), path, rows);
}

}  // namespace assets
