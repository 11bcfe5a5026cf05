// SPDX-License-Identifier: GPL-2.0-or-later
// key_storm_test.cpp: random storms of keys through a whole application, the file predicted byte
// for byte by a model of the field editor of its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "application_layout.h"
#include "appterm_run.h"

namespace appterm_test {
namespace {

// One key of the storm: its key-script text and the codes a field reads of it (an extended key
// is two reads, 0 and its scan code; Shift and Alt alone are none).
struct StormKey {
  std::string script;
  std::string codes;
};

std::vector<StormKey> named_keys() {
  std::vector<StormKey> keys = {
      {"<Bksp>", "\x08"},       {"<Tab>", "\t"},      {"<Esc>", "\x1b"},
      {"<Space>", " "},         {"<Ctrl-G>", "\x07"}, {"<Ctrl-J>", "\n"},
      {"<Shift>", ""},          {"<Alt>", ""},        {"<Ctrl-H>", "\x08"},
      {"\xC3\xA5", "\x86"},     {"\xC3\xA9", "\x82"}, {"\xE2\x96\x91", "\xB0"},
      {"\xE2\x96\x88", "\xDB"},
  };
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    if (letter == 'C' || letter == 'H' || letter == 'M')
      continue;  // the break key, Backspace, Enter
    keys.push_back({std::string("<Ctrl-") + letter + ">",
                    std::string(1, static_cast<char>(letter - 'A' + 1))});
  }
  return keys;
}

// Extended keys and their scan codes, as the keyboard's table has them.
const std::vector<std::pair<std::string, int>> kExtended = {
    {"<Up>", 72},   {"<Down>", 80}, {"<Left>", 75}, {"<Right>", 77}, {"<Home>", 71}, {"<End>", 79},
    {"<PgUp>", 73}, {"<PgDn>", 81}, {"<Ins>", 82},  {"<Del>", 83},   {"<F1>", 59},   {"<F10>", 68},
};

// The field editor as described: each code is stored at the count; Backspace takes back one
// accepted character; Enter ends the field; any other code is accepted while the field has room.
// Reads one field from codes starting at pos; returns the field's text.
std::string read_field(const std::string& codes, size_t& pos, size_t width) {
  std::string accepted;
  while (pos < codes.size()) {
    const char code = codes[pos++];
    if (code == '\x08') {
      if (!accepted.empty()) accepted.pop_back();
    } else if (code == '\r') {
      return accepted;
    } else if (accepted.size() < width) {
      accepted += code;
    }
  }
  ADD_FAILURE() << "the storm ran out of Enters";
  return accepted;
}

struct Storm {
  std::string script;
  std::string codes;  // what the fields read, in order
};

// keys random keys after the menu's choice, then an Enter for every field.
Storm make_storm(Kind kind, uint32_t seed, int keys) {
  std::mt19937 random(seed);
  static const std::vector<StormKey> named = named_keys();
  Storm storm{menu_keys(kind) + "<Enter>", ""};
  auto add = [&](const std::string& script, const std::string& codes) {
    storm.script += script;
    storm.codes += codes;
  };
  for (int i = 0; i < keys; ++i) {
    const int pick = static_cast<int>(random() % 100);
    if (pick < 55) {
      const char c = static_cast<char>(' ' + random() % 95);
      add(literal(std::string(1, c)), std::string(1, c));
    } else if (pick < 70) {
      add("<Bksp>", "\x08");
    } else if (pick < 76) {
      add("<Enter>", "\r");
    } else if (pick < 80) {
      const auto& [name, scan] = kExtended[random() % kExtended.size()];
      add(name, std::string(1, '\0') + static_cast<char>(scan));
    } else {
      const StormKey& key = named[random() % named.size()];
      add(key.script, key.codes);
    }
  }
  for (int i = 0; i < 15; ++i) add("<Enter>", "\r");
  return storm;
}

// The fields in the script's order, with their widths.
Application predict(Kind kind, const std::string& codes) {
  Application a{};
  a.kind = kind;
  size_t pos = 0;
  auto field = [&](Answer& answer, size_t width) { answer.value = read_field(codes, pos, width); };
  field(a.handle, 20);
  field(a.real_name, 20);
  field(a.age, 2);
  field(a.inet_address, 40);
  field(a.address, 35);
  const size_t kind_widths[6] = {12, 12, 1, 10, kind == Kind::distro ? 20u : 2u, 10};
  for (int i = 0; i < 6; ++i) field(a.kind_answers[i], kind_widths[i]);
  for (Answer& reason : a.reasons) field(reason, 69);
  return a;
}

class KeyStormTest : public ::testing::TestWithParam<Kind> {};

TEST_P(KeyStormTest, TheFileHoldsWhatTheFieldEditorKeptOfEveryKey) {
  const Kind kind = GetParam();
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    const int keys = static_cast<int>(40 + seed * 37 % 400);
    const Storm storm = make_storm(kind, seed * 7919 + static_cast<uint32_t>(kind), keys);
    SCOPED_TRACE("seed " + std::to_string(seed) + ", keys: " + storm.script);
    RunFolder folder;
    RunOptions options;
    options.keys = storm.script;
    options.end_shot = false;
    options.trace = false;
    const RunResult run = folder.run(options);
    ASSERT_EQ(run.status, 0) << run.err;
    ASSERT_EQ(folder.entries(), std::vector<std::string>{file_name(kind)});
    EXPECT_EQ(read_file(folder.cwd() / file_name(kind)),
              banner_part() + answers_part(predict(kind, storm.codes)));
  }
}

// The break key anywhere in a storm ends the program at once, with no file.
TEST_P(KeyStormTest, TheBreakKeyInAStormLeavesNoFile) {
  const Kind kind = GetParam();
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    Storm storm =
        make_storm(kind, seed * 104729 + static_cast<uint32_t>(kind), static_cast<int>(seed * 20));
    // Before the last field's Enter, so that a field is still waiting when the break key comes.
    ASSERT_LT(std::count(storm.codes.begin(), storm.codes.end(), '\r'), 30);
    storm.script.insert(storm.script.size() - 15 * std::string("<Enter>").size(),
                        seed % 2 ? "<Ctrl-C>" : "<Ctrl-Break>");
    SCOPED_TRACE("keys: " + storm.script);
    RunFolder folder;
    RunOptions options;
    options.keys = storm.script;
    options.end_shot = false;
    options.trace = false;
    EXPECT_EQ(folder.run(options).status, 130);
    EXPECT_TRUE(folder.entries().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, KeyStormTest,
                         ::testing::Values(Kind::coder, Kind::distro, Kind::artist),
                         [](const auto& param_info) {
                           switch (param_info.param) {
                             case Kind::coder: return std::string("Coder");
                             case Kind::distro: return std::string("Distro");
                             case Kind::artist: return std::string("Artist");
                           }
                           return std::string();
                         });

}  // namespace
}  // namespace appterm_test
