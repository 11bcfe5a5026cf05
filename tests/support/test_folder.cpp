// SPDX-License-Identifier: GPL-2.0-or-later
// test_folder.cpp: per-test folders under GoogleTest's temporary directory.
#include "tests/support/test_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>

namespace test_support {

namespace fs = std::filesystem;

TestFolder::TestFolder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = std::string(info->test_suite_name()) + "." + info->name();
  std::replace(name.begin(), name.end(), '/', '_');  // parameterised names
  path_ = fs::path(::testing::TempDir()) / (prefix + name + "-" + std::to_string(::getpid()));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

TestFolder::~TestFolder() {
  // A test may have taken the write permission away from a folder inside to make writes fail.
  std::error_code ignored;
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (it->is_directory(ignored) && !it->is_symlink(ignored)) {
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
  }
  fs::remove_all(path_, ignored);
}

}  // namespace test_support
