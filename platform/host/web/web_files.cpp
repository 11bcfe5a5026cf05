// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/web_files.cpp: posts the program's written files to the page.
#include "platform/host/web/web_files.h"

#include <dirent.h>
#include <emscripten.h>
#include <sys/stat.h>

#include <cstdio>

// A trace event named "file" only sets a flag; the next check() then reads the folder's regular
// files whole and posts those that differ from the copy kept under their name. The slice gives the
// bytes a buffer of their own, so that transferring it leaves the program's heap attached.
EM_JS(void, kelvra_post_file, (const char* name, const char* data, int size), {
  var bytes = HEAPU8.slice(data, data + size);
  postMessage({type : 'file', name : UTF8ToString(name), bytes : bytes.buffer}, [bytes.buffer]);
});

namespace pc::web {

void FileWatch::event(uint64_t, std::string_view name, std::string_view) {
  if (name == "file") written_ = true;
}

void FileWatch::check() {
  if (!written_) return;
  written_ = false;
  DIR* dir = ::opendir(kProgramFolder);
  if (dir == nullptr) return;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    const std::string path = std::string(kProgramFolder) + "/" + name;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    // stdio rather than a stream: the page's download stays free of the stream library.
    std::vector<char> bytes(static_cast<size_t>(st.st_size));
    FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) continue;
    // Trims the buffer to what was really read, should that be less than stat reported.
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), in));
    std::fclose(in);
    auto& last = posted_[name];
    // A new name starts with an empty entry, which an empty file would match; the size test still
    // lets it be posted.
    if (last == bytes && !bytes.empty()) continue;
    last = bytes;
    kelvra_post_file(name.c_str(), bytes.data(), static_cast<int>(bytes.size()));
  }
  ::closedir(dir);
}

}  // namespace pc::web
