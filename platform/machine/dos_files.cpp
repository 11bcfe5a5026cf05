// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/dos_files.cpp: DOS file handles on the files of the current directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine/machine_state.h"

namespace pc {

namespace {

// DOS gives out handles from 5 up; 0-4 are the standard devices.
constexpr int kFirstHandle = 5;

int fail(Machine::State& s, int error) {
  s.dos.error_text = std::strerror(error);
  return -1;
}

int add_handle(Machine::State& s, int fd, std::string name) {
  auto& files = s.dos.files;
  size_t slot = 0;
  while (slot < files.size() && files[slot].fd >= 0) ++slot;
  if (slot == files.size()) files.emplace_back();
  files[slot] = OpenFile{fd, std::move(name)};
  return kFirstHandle + static_cast<int>(slot);
}

OpenFile* find_handle(Machine::State& s, int handle) {
  if (handle < kFirstHandle) return nullptr;
  const auto slot = static_cast<size_t>(handle - kFirstHandle);
  if (slot >= s.dos.files.size()) return nullptr;
  OpenFile& file = s.dos.files[slot];
  return file.fd >= 0 ? &file : nullptr;
}

bool bad_handle(Machine::State& s) {
  s.dos.error_text = "Invalid handle";
  return false;
}

// Done with a temporary file: the program renamed or deleted it; op does that, with no signal
// in between that could still remove it.
template <typename Op>
bool settle_temp_file(Machine::State& s, const char* name, Op op) {
  FatalSignalsHeld held;
  const bool done = op();
  if (done) {
    auto& temps = s.dos.temp_files;
    for (auto it = temps.begin(); it != temps.end(); ++it) {
      if (it->name == name) {
        temps.erase(it);
        break;
      }
    }
  }
  return done;
}

void trace_file(Machine::State& s, const std::string& name, long long size) {
  trace_event(s, "file", "\"name\":" + json_string(name) + ",\"size\":" + std::to_string(size));
}

}  // namespace

void close_all_files(Machine::State& s) {
  for (OpenFile& file : s.dos.files) {
    if (file.fd >= 0) ::close(file.fd);
    file.fd = -1;
  }
  s.dos.temp_files.clear();
}

}  // namespace pc

int dos_create(const char* name) {
  pc::Machine::State& s = pc::current_state();
  if (name == nullptr || *name == 0) return pc::fail(s, ENOENT);
  const int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return pc::fail(s, errno);
  return pc::add_handle(s, fd, name);
}

// Like function 0x5A, a name made of hexadecimal digits that no file has yet. The names follow
// from the clock, so a headless run makes the same names every time.
int dos_create_temp(char* name_out, size_t size) {
  pc::Machine::State& s = pc::current_state();
  constexpr size_t kNameLength = 8;
  if (name_out == nullptr || size < kNameLength + 1) {
    s.dos.error_text = "Name buffer too small";
    return -1;
  }
  uint32_t serial = static_cast<uint32_t>(pc::time_us(s)) + s.dos.temp_serial;
  for (int attempt = 0; attempt < 1000; ++attempt, ++serial) {
    char name[kNameLength + 1];
    std::snprintf(name, sizeof name, "%08X", static_cast<unsigned>(serial));
    int fd = -1;
    {
      pc::FatalSignalsHeld held;
      fd = ::open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (fd >= 0 && s.dos.after_temp_create != nullptr) s.dos.after_temp_create();
      if (fd >= 0) s.dos.temp_files.push_back({name, pc::RemovedOnFatalSignal(name)});
    }
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return pc::fail(s, errno);
    }
    s.dos.temp_serial += static_cast<uint32_t>(attempt) + 1;
    std::memcpy(name_out, name, kNameLength + 1);
    return pc::add_handle(s, fd, name);
  }
  return pc::fail(s, EEXIST);
}

bool dos_write(int handle, const void* bytes, size_t count) {
  pc::Machine::State& s = pc::current_state();
  pc::OpenFile* file = pc::find_handle(s, handle);
  if (file == nullptr) return pc::bad_handle(s);
  const auto* data = static_cast<const uint8_t*>(bytes);
  while (count > 0) {
    const ssize_t n = ::write(file->fd, data, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      pc::fail(s, errno);
      return false;
    }
    if (n == 0) {
      pc::fail(s, ENOSPC);
      return false;
    }
    data += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool dos_close(int handle) {
  pc::Machine::State& s = pc::current_state();
  pc::OpenFile* file = pc::find_handle(s, handle);
  if (file == nullptr) return pc::bad_handle(s);
  struct stat info {};
  const bool have_size = ::fstat(file->fd, &info) == 0;
  const int fd = file->fd;
  file->fd = -1;
  // The data must be on the disk before a rename can put it in place of an older file, or a
  // power cut could leave neither. Devices and pipes cannot be synced (EINVAL), which is fine.
  if (have_size && S_ISREG(info.st_mode) && ::fsync(fd) != 0 && errno != EINVAL) {
    const int reason = errno;
    ::close(fd);
    pc::fail(s, reason);
    return false;
  }
  if (::close(fd) != 0) {
    pc::fail(s, errno);
    return false;
  }
  pc::trace_file(s, file->name, have_size ? static_cast<long long>(info.st_size) : 0);
  return true;
}

bool dos_rename(const char* from, const char* to) {
  pc::Machine::State& s = pc::current_state();
  if (from == nullptr || to == nullptr || *from == 0 || *to == 0) {
    pc::fail(s, ENOENT);
    return false;
  }
  if (!pc::settle_temp_file(s, from, [&] { return ::rename(from, to) == 0; })) {
    pc::fail(s, errno);
    return false;
  }
  struct stat info {};
  pc::trace_file(s, to, ::stat(to, &info) == 0 ? static_cast<long long>(info.st_size) : 0);
  return true;
}

bool dos_delete(const char* name) {
  pc::Machine::State& s = pc::current_state();
  if (name == nullptr || *name == 0) {
    pc::fail(s, ENOENT);
    return false;
  }
  if (!pc::settle_temp_file(s, name, [&] { return ::unlink(name) == 0; })) {
    pc::fail(s, errno);
    return false;
  }
  return true;
}
