// SPDX-License-Identifier: GPL-2.0-or-later
// flag_values_test.cpp: the converters' "--flag value" command lines, accepted and refused.
#include "tools/assetlib/flag_values.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(FlagValues, TakesKnownPairsAndRefusesAnythingElse) {
  struct Case {
    std::vector<const char*> args;  // after the program's name
    bool accepted;
    const char* out;  // the value of --out when accepted
  };
  const Case cases[] = {
      {{"--rules", "r.txt", "--out", "o.cpp"}, true, "o.cpp"},
      {{"--out", "a", "--out", "b"}, true, "b"},  // the last one counts
      {{}, true, ""},
      {{"--out"}, false, ""},                        // a flag without its value
      {{"--rules", "r", "--outt", "o"}, false, ""},  // a flag it does not know
      {{"r.txt", "--out"}, false, ""},               // a stray word where a flag belongs
  };
  for (const Case& c : cases) {
    std::vector<const char*> argv = {"tool"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const auto flags =
        assets::flag_values(static_cast<int>(argv.size()), argv.data(), {"--rules", "--out"});
    ASSERT_EQ(flags.has_value(), c.accepted) << c.args.size() << " words";
    if (!flags) continue;
    const auto out = flags->find("--out");
    EXPECT_EQ(out == flags->end() ? std::string() : out->second, c.out);
  }
}

}  // namespace
