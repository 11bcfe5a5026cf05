// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/atomic_file.cpp: temporary file beside the target, flushed and synced, then
// renamed over it.
#include "platform/process/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/process/fatal_signals.h"

namespace pc {

bool write_file_atomically(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                           std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = path + ": " + why;
    return false;
  };
  std::string temp = path + ".XXXXXX";
  RemovedOnFatalSignal covered;
  int fd = -1;
  {
    FatalSignalsHeld held;
    fd = mkstemp(temp.data());
    if (fd >= 0) covered.cover(temp);
  }
  if (fd < 0) return fail(std::strerror(errno));
  fchmod(fd, 0644);
  std::FILE* file = fdopen(fd, "wb");
  if (file == nullptr) {
    const int saved = errno;
    close(fd);
    unlink(temp.c_str());
    return fail(std::strerror(saved));
  }
  bool ok = fill(file);
  int saved = ok ? 0 : (errno != 0 ? errno : EIO);
  if (ok && (std::fflush(file) != 0 || fsync(fileno(file)) != 0)) {
    ok = false;
    saved = errno;
  }
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  FatalSignalsHeld held;
  if (ok && std::rename(temp.c_str(), path.c_str()) != 0) {
    ok = false;
    saved = errno;
  }
  if (!ok) unlink(temp.c_str());
  covered.release();
  if (!ok) return fail(saved != 0 ? std::strerror(saved) : "could not be written");
  return true;
}

bool write_file_atomically(const std::string& path, const void* bytes, size_t size,
                           std::string* error) {
  return write_file_atomically(
      path, [&](std::FILE* file) { return size == 0 || std::fwrite(bytes, 1, size, file) == size; },
      error);
}

}  // namespace pc
