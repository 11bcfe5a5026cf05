// SPDX-License-Identifier: GPL-2.0-or-later
// platform/machine/dos_stdout.cpp: DOS standard output and standard error.
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/machine/machine_state.h"

namespace pc {

namespace {

// The console device expands a tab to the next multiple of 8 columns, as DOS does.
void write_to_screen(Machine::State& s, const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\t') {
      do {
        teletype_put(s, ' ', true);
      } while ((s.video.cursor_col - 1) % 8 != 0);
    } else {
      teletype_put(s, bytes[i], true);
    }
  }
}

bool write_all(Machine::State& s, int fd, const uint8_t* bytes, size_t count) {
  while (count > 0) {
    const ssize_t n = ::write(fd, bytes, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      s.dos.error_text = std::strerror(errno);
      return false;
    }
    if (n == 0) {
      s.dos.error_text = "Nothing could be written";
      return false;
    }
    bytes += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

}  // namespace pc

bool dos_write_stdout(const void* bytes, size_t count) {
  pc::Machine::State& s = pc::current_state();
  if (count == 0) return true;
  if (bytes == nullptr) {
    s.dos.error_text = "Bad address";
    return false;
  }
  const auto* data = static_cast<const uint8_t*>(bytes);
  // Traced as tried, so a trace shows the write that failed too.
  pc::trace_event(s, "stdout",
                  "\"text\":" + pc::json_string({static_cast<const char*>(bytes), count}));
  if (s.dos.stdout_target == pc::StdoutTarget::Screen) {
    pc::write_to_screen(s, data, count);
    return true;
  }
  return pc::write_all(s, s.dos.stdout_fd, data, count);
}

void dos_write_stderr(const char* line) {
  if (line == nullptr) return;
  std::string text = line;
  text += '\n';
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(2, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // nowhere left to report to
    done += static_cast<size_t>(n);
  }
}

const char* dos_error_text() { return pc::current_state().dos.error_text.c_str(); }
