// SPDX-License-Identifier: GPL-2.0-or-later
// test_util.h: helpers shared by the asset tests: fixtures, byte strings, expected errors.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "tools/assetlib/asset_error.h"
#include "tools/assetlib/file_io.h"

namespace assets_test {

inline std::string fixture(const std::string& name) {
  return (std::filesystem::path(KELVRA_ASSET_FIXTURES) / name).string();
}

// A path of this test process's own in the temporary folder, so parallel cases never share one.
inline std::string temp_path(const std::string& name) {
  return ::testing::TempDir() + "kelvra-assets-" + std::to_string(getpid()) + "-" + name;
}

inline assets::Bytes bytes(const std::string& s) { return assets::Bytes(s.begin(), s.end()); }

// Runs f, which must throw an AssetError at the given line and column with text in its message.
inline void expect_error(const std::function<void()>& f, int line, int column,
                         const std::string& text) {
  try {
    f();
    ADD_FAILURE() << "no error; expected " << line << ":" << column << " " << text;
  } catch (const assets::AssetError& e) {
    EXPECT_EQ(e.line(), line) << e.what();
    EXPECT_EQ(e.column(), column) << e.what();
    EXPECT_NE(e.message().find(text), std::string::npos) << e.what();
  }
}

}  // namespace assets_test
