// SPDX-License-Identifier: GPL-2.0-or-later
// test_folder.h: a fresh folder for the running test, named after it, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

class TestFolder {
 public:
  // <temp>/<prefix><suite>.<test>-<pid>, empty at the start.
  explicit TestFolder(const std::string& prefix);
  ~TestFolder();
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

}  // namespace test_support
