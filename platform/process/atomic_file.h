// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/atomic_file.h: writing an output file so that the old one stays until the new
// one is complete.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/process/fatal_signals.h"

namespace pc {

// A file written over a long time (a recording): a temporary file beside path, removed by a
// fatal signal or when this is destroyed uncommitted, renamed over path by commit().
class AtomicOutput {
 public:
  AtomicOutput() = default;
  ~AtomicOutput() { abandon(); }
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  // Creates the temporary file (mode 0644); false, with error naming path and the reason, when
  // it cannot be made.
  bool open(const std::string& path, std::string* error = nullptr);
  bool is_open() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  const std::string& temp_path() const { return temp_; }
  const std::string& path() const { return path_; }
  // Synced, closed and renamed over path; on any failure the temporary file is removed, path
  // stays as it was, and error says why.
  bool commit(std::string* error = nullptr);
  // Closed and removed; path stays as it was.
  void abandon();

 private:
  std::string path_;
  std::string temp_;
  int fd_ = -1;
  RemovedOnFatalSignal covered_;
};

// Writes through fill into a temporary file beside path, then renames it over path. When fill
// fails or the data cannot be kept, the temporary file is removed, path is left as it was, and
// error (when given) names the file and the reason.
bool write_file_atomically(const std::string& path, const std::function<bool(std::FILE*)>& fill,
                           std::string* error = nullptr);

// The same for bytes already in memory.
bool write_file_atomically(const std::string& path, const void* bytes, size_t size,
                           std::string* error = nullptr);

}  // namespace pc
