// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/web/web_files.h: the files a program writes in its in-memory current folder,
// handed to the page (which offers each as a download under its own name) once written.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/trace.h"

namespace pc::web {

// The folder the programs run in; nothing outside the page's memory.
inline constexpr const char* kProgramFolder = "/dos";

// Hears of each file the machine writes (its trace) and, at the next check, posts every file of
// the folder whose bytes changed since it was last posted.
class FileWatch final : public Trace {
 public:
  void event(uint64_t t_us, std::string_view name, std::string_view fields) override;
  void check();

 private:
  bool written_ = false;
  std::map<std::string, std::vector<char>> posted_;
};

}  // namespace pc::web
