// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/atomic_file.cpp: temporary file beside the target, flushed and synced, then
// renamed over it.
#include "platform/process/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pc {

// Output goes to a uniquely named file in the target's own directory, and a rename puts it in
// place, so a reader of path finds the old contents or the complete new ones. open() comes first,
// writes go through fd(), and commit() or abandon() ends the round; both leave fd_ at -1, which
// makes a later abandon(), the destructor's included, do nothing. write_file_atomically() runs
// that sequence around a callback or a block of bytes.
bool AtomicOutput::open(const std::string& path, std::string* error) {
  abandon();
  path_ = path;
  std::string temp = path + ".XXXXXX";
  {
    // Creation and registration share one hold: a signal taken between them would leave a file no
    // handler knows of.
    FatalSignalsHeld held;
    fd_ = mkstemp(temp.data());
    if (fd_ >= 0) {
      temp_ = temp;
      covered_.cover(temp_);
    }
  }
  if (fd_ < 0) {
    if (error != nullptr) *error = path + ": " + std::strerror(errno);
    return false;
  }
  // mkstemp creates the file with mode 0600, which the rename would carry over to path.
  fchmod(fd_, 0644);
  return true;
}

bool AtomicOutput::commit(std::string* error) {
  if (fd_ < 0) {
    if (error != nullptr) *error = path_ + ": could not be written";
    return false;
  }
  int reason = fsync(fd_) == 0 ? 0 : errno;
  if (close(fd_) != 0 && reason == 0) reason = errno;
  fd_ = -1;
  FatalSignalsHeld held;
  if (reason == 0 && std::rename(temp_.c_str(), path_.c_str()) != 0) reason = errno;
  if (reason != 0) unlink(temp_.c_str());
  covered_.release();
  temp_.clear();
  if (reason != 0 && error != nullptr) *error = path_ + ": " + std::strerror(reason);
  return reason == 0;
}

void AtomicOutput::abandon() {
  if (fd_ < 0) return;
  close(fd_);
  fd_ = -1;
  FatalSignalsHeld held;
  unlink(temp_.c_str());
  covered_.release();
  temp_.clear();
}

bool write_file_atomically(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                           std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error != nullptr) *error = path + ": " + why;
    return false;
  };
  AtomicOutput output;
  if (!output.open(path, error)) return false;
  // The stream writes through its own descriptor; the output's stays open for the sync.
  const int fd = dup(output.fd());
  std::FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    const int saved = errno;
    if (fd >= 0) close(fd);
    return fail(std::strerror(saved));
  }
  bool ok = fill(file);
  int saved = ok ? 0 : (errno != 0 ? errno : EIO);
  if (ok && std::fflush(file) != 0) {
    ok = false;
    saved = errno;
  }
  // fclose runs even after a failure, to free the stream and its descriptor, but its error counts
  // only when nothing failed before.
  if (std::fclose(file) != 0 && ok) {
    ok = false;
    saved = errno;
  }
  if (!ok) return fail(saved != 0 ? std::strerror(saved) : "could not be written");
  return output.commit(error);
}

bool write_file_atomically(const std::string& path, const void* bytes, size_t size,
                           std::string* error) {
  return write_file_atomically(
      path, [&](std::FILE* file) { return size == 0 || std::fwrite(bytes, 1, size, file) == size; },
      error);
}

}  // namespace pc
