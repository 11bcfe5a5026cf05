// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/bounded_read.cpp: whole-file reads with a limit, folders refused.
#include "platform/process/bounded_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

// The file is read in chunks of up to 64 KiB until read() returns 0, without asking for its size
// beforehand, so pipes work the same way as files. Each fault goes through fail(), which empties
// out, so a caller gets the whole contents or nothing.
ReadFault read_bounded_file(const std::string& path, size_t limit, std::vector<uint8_t>& out,
                            std::string* why) {
  auto fail = [&](ReadFault fault, const std::string& reason) {
    if (why != nullptr) *why = reason;
    out.clear();
    return fault;
  };
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(ReadFault::Input, std::string("cannot open: ") + std::strerror(errno));
  struct stat info {};
  // Opening a folder read-only succeeds, so it has to be recognised here.
  if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
    ::close(fd);
    return fail(ReadFault::Input, "is a folder, not a file");
  }
  uint8_t buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int reason = errno;
      ::close(fd);
      return fail(ReadFault::System, std::string("read error: ") + std::strerror(reason));
    }
    if (n == 0) break;
    // out never grows past limit, so the subtraction cannot wrap: with limit 100 and 90 bytes
    // held, 10 more fit and 11 are refused.
    if (static_cast<size_t>(n) > limit - out.size()) {
      ::close(fd);
      return fail(ReadFault::Input, "is longer than " + std::to_string(limit) +
                                        " bytes, more than any such input needs");
    }
    out.insert(out.end(), buffer, buffer + n);
  }
  ::close(fd);
  return ReadFault::None;
}

}  // namespace pc
