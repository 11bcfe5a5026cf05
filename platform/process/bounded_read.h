// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/bounded_read.h: reading a whole input file that a user names, never more
// than a limit, so that a device without an end (/dev/zero) or a huge file is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace pc {

enum class ReadFault {
  None,
  Input,   // the file is not one to read: missing, not allowed, a folder, longer than the limit
  System,  // reading it failed (an I/O error)
};

// Reads path to its end (a pipe or a device too) into out; at most limit bytes. On a fault, why
// says what is wrong (without the path).
ReadFault read_bounded_file(const std::string& path, size_t limit, std::vector<uint8_t>& out,
                            std::string* why);

}  // namespace pc
