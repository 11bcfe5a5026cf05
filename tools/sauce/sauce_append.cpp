// SPDX-License-Identifier: GPL-2.0-or-later
// tools/sauce/sauce_append.cpp: ends a built program file with 0x1A and its SAUCE record.
//
// sauce-append FILE --title T --author A --group G --date CCYYMMDD [--tinfo1 N --tinfo2 N]
// FileSize is the file's size without the trailer. A trailer already there is replaced, so
// running the step twice leaves one trailer. The file is rewritten through a temporary file and
// a rename, so a failure leaves it as it was.
#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "tools/sauce/sauce.h"

namespace {

int fail(const std::string& message) {
  std::cerr << "sauce-append: " << message << "\n";
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2)
    return fail(
        "usage: sauce-append FILE --title T --author A --group G --date CCYYMMDD [--tinfo1 N] "
        "[--tinfo2 N]");
  const std::string path = argv[1];
  sauce::Record record;
  record.data_type = 1;
  record.file_type = 1;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc) return fail(std::string("missing value after ") + argv[i]);
    const std::string key = argv[i], value = argv[i + 1];
    if (key == "--title")
      record.title = value;
    else if (key == "--author")
      record.author = value;
    else if (key == "--group")
      record.group = value;
    else if (key == "--date")
      record.date = value;
    else if (key == "--tinfo1")
      record.tinfo[0] = static_cast<uint16_t>(std::stoul(value));
    else if (key == "--tinfo2")
      record.tinfo[1] = static_cast<uint16_t>(std::stoul(value));
    else
      return fail("unknown option " + key);
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(path + ": " + std::strerror(errno));
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  data.resize(sauce::split(data).content_size);  // an older trailer and its comments give way
  record.file_size = static_cast<uint32_t>(data.size());
  std::string error;
  auto bytes = sauce::encode(record, &error);
  if (!bytes) return fail(error);
  data.push_back(0x1A);
  data.insert(data.end(), bytes->begin(), bytes->end());

  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return fail(path + ": " + std::strerror(errno));
  const std::string temp = path + ".sauce-tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()),
              static_cast<std::streamsize>(data.size()));
    out.close();
    if (!out) {
      std::remove(temp.c_str());
      return fail(temp + ": write failed");
    }
  }
  chmod(temp.c_str(), st.st_mode & 07777);
  if (std::rename(temp.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    std::remove(temp.c_str());
    return fail(path + ": " + reason);
  }
  return 0;
}
