// SPDX-License-Identifier: GPL-2.0-or-later
// tools/sauce/sauce_append.cpp: ends a built program file with 0x1A and its SAUCE record.
//
// sauce-append FILE --title T --author A --group G --date CCYYMMDD [--tinfo1 N --tinfo2 N]
// FileSize is the file's size without the trailer. A trailer already there is replaced, so
// running the step twice leaves one trailer. The file is rewritten through a temporary file and
// a rename, so a failure leaves it as it was.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/process/fatal_signals.h"
#include "platform/process/standard_options.h"
#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/file_io.h"
#include "tools/sauce/sauce.h"

namespace {

constexpr const char* kUsage =
    "Usage: sauce-append FILE --title T --author A --group G --date CCYYMMDD [--tinfo1 N]\n"
    "                    [--tinfo2 N]\n"
    "  N is 0-65535. Exit status: 0 done; 2 the command line or FILE is wrong (the message\n"
    "  says what); 1 the system failed (FILE could not be read or rewritten; it is left as it\n"
    "  was).\n";

// A program file, however it was built, is far below this.
constexpr size_t kMaxProgramBytes = 256u << 20;

int fail(const std::string& message, int status) {
  std::fprintf(stderr, "sauce-append: %s\n", message.c_str());
  return status;
}

bool parse_u16(const std::string& text, uint16_t& out) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value > 0xFFFF)
    return false;
  out = static_cast<uint16_t>(value);
  return true;
}

// The new contents written beside path with path's permissions, then renamed over it.
bool replace_file(const std::string& path, const std::vector<uint8_t>& data, std::string& why) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    why = std::strerror(errno);
    return false;
  }
  std::string temp = path + ".XXXXXX";
  pc::RemovedOnFatalSignal covered;
  int fd = -1;
  {
    pc::FatalSignalsHeld held;
    fd = ::mkstemp(temp.data());
    if (fd >= 0) covered.cover(temp);
  }
  if (fd < 0) {
    why = std::strerror(errno);
    return false;
  }
  size_t done = 0;
  int reason = 0;
  while (done < data.size() && reason == 0) {
    const ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n > 0)
      done += static_cast<size_t>(n);
    else if (n < 0 && errno != EINTR)
      reason = errno;
  }
  if (reason == 0 && ::fchmod(fd, st.st_mode & 07777) != 0) reason = errno;
  if (reason == 0 && ::fsync(fd) != 0) reason = errno;
  if (::close(fd) != 0 && reason == 0) reason = errno;
  pc::FatalSignalsHeld held;
  if (reason == 0 && std::rename(temp.c_str(), path.c_str()) != 0) reason = errno;
  if (reason != 0) ::unlink(temp.c_str());
  covered.release();
  if (reason != 0) why = std::strerror(reason);
  return reason == 0;
}

}  // namespace

int main(int argc, char** argv) {
  pc::install_fatal_signal_handlers();
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
    return pc::write_answer(pc::version_text("sauce-append"));
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return assets::kStatusBadInput;
  }
  const std::string path = argv[1];
  sauce::Record record;
  record.data_type = 1;
  record.file_type = 1;
  for (int i = 2; i < argc; i += 2) {
    const std::string key = argv[i];
    if (i + 1 >= argc) return fail("missing value after " + key, assets::kStatusBadInput);
    const std::string value = argv[i + 1];
    if (key == "--title") {
      record.title = value;
    } else if (key == "--author") {
      record.author = value;
    } else if (key == "--group") {
      record.group = value;
    } else if (key == "--date") {
      record.date = value;
    } else if (key == "--tinfo1" || key == "--tinfo2") {
      if (!parse_u16(value, record.tinfo[key == "--tinfo1" ? 0 : 1]))
        return fail(key + " wants a whole number 0-65535, not \"" + value + "\"",
                    assets::kStatusBadInput);
    } else {
      return fail("unknown option " + key, assets::kStatusBadInput);
    }
  }
  std::string error;
  if (!sauce::encode(record, &error)) return fail(error, assets::kStatusBadInput);
  std::vector<uint8_t> data;
  try {
    data = assets::read_file(path, kMaxProgramBytes);
  } catch (const assets::AssetError& e) {
    return fail(e.what(), e.status());
  }
  data.resize(sauce::split(data).content_size);  // an older trailer and its comments give way
  record.file_size = static_cast<uint32_t>(data.size());
  const auto bytes = sauce::encode(record, &error);
  data.push_back(0x1A);
  data.insert(data.end(), bytes->begin(), bytes->end());
  if (!replace_file(path, data, error))
    return fail(path + ": cannot be rewritten (" + error + "); it is left as it was",
                assets::kStatusSystemFault);
  return 0;
}
