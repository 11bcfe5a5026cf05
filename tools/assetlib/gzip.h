// SPDX-License-Identifier: GPL-2.0-or-later
// gzip.h: unpacking gzip data (console fonts ship gzipped).
#pragma once

#include <string>

#include "tools/assetlib/file_io.h"

namespace assets {

// Returns data unchanged when it does not start with the gzip magic; name is used in errors.
Bytes gunzip_if_needed(const Bytes& data, const std::string& name);

}  // namespace assets
