// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/headless/key_script.cpp: key names and the key-script parser.
#include "platform/host/headless/key_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/machine/cp437.h"
#include "platform/machine/machine.h"

namespace pc {
namespace {

// The sizes are compared first because std::equal reads b for as long as a lasts. The casts matter
// too: tolower is undefined for a negative char, which a byte of 0x80 or above can be.
bool equal_ignoring_case(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::optional<PcKey> key_for_name(std::string_view name) {
  struct Named {
    std::string_view name;
    Key key;
    uint8_t mods;
  };
  static constexpr Named kNamed[] = {
      {"Enter", Key::Enter, 0},     {"Esc", Key::Esc, 0},     {"Bksp", Key::Backspace, 0},
      {"Tab", Key::Tab, 0},         {"Space", Key::Space, 0}, {"Up", Key::Up, 0},
      {"Down", Key::Down, 0},       {"Left", Key::Left, 0},   {"Right", Key::Right, 0},
      {"Home", Key::Home, 0},       {"End", Key::End, 0},     {"PgUp", Key::PageUp, 0},
      {"PgDn", Key::PageDown, 0},   {"Ins", Key::Insert, 0},  {"Del", Key::Delete, 0},
      {"Shift", Key::LeftShift, 0}, {"Alt", Key::LeftAlt, 0}, {"Ctrl-Break", Key::Break, kCtrl},
  };
  for (const Named& n : kNamed) {
    if (equal_ignoring_case(n.name, name)) return pc_key(n.key, n.mods);
  }
  static constexpr Key kFunctionKeys[] = {Key::F1, Key::F2, Key::F3, Key::F4,  Key::F5,  Key::F6,
                                          Key::F7, Key::F8, Key::F9, Key::F10, Key::F11, Key::F12};
  // The number must fill the rest of the name and lie in 1 to 12: F12 gives n = 12 and entry 11,
  // while F13, F1x and F01 all fall through to nullopt, the last through the test for a leading
  // zero.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f')) {
    int n = 0;
    const auto [end, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), n);
    if (ec == std::errc() && end == name.data() + name.size() && n >= 1 && n <= 12 &&
        name[1] != '0') {
      return pc_key(kFunctionKeys[n - 1]);
    }
  }
  // Exactly six characters, so Ctrl-G passes and Ctrl-Break has to come from the table above. The
  // letter test stands before the dereference, which counts on key_of_character knowing every
  // letter.
  if (name.size() == 6 && equal_ignoring_case(name.substr(0, 5), "Ctrl-") &&
      std::isalpha(static_cast<unsigned char>(name[5]))) {
    return pc_key(*key_of_character(static_cast<unsigned char>(name[5])), kCtrl);
  }
  return std::nullopt;
}

bool parse_key_script(std::string_view text, std::vector<ScriptKey>& keys, uint64_t& time_ms,
                      std::string* error) {
  // Keys and time are gathered in locals and handed over only at the end, so a fault halfway
  // leaves time_ms as untouched as keys.
  std::vector<ScriptKey> parsed;
  uint64_t now = time_ms;
  auto fail = [&](size_t at, const std::string& why) {
    if (error != nullptr) *error = "at offset " + std::to_string(at) + ": " + why;
    return false;
  };
  size_t pos = 0;
  while (pos < text.size()) {
    const size_t start = pos;
    const char c = text[pos];
    if (c == '\n' || c == '\r') {
      ++pos;
      continue;
    }
    // All digits that follow belong to the time: @1005 is 1005 ms, and typing a 5 at 100 ms takes
    // @100\5.
    if (c == '@') {
      ++pos;
      size_t end = pos;
      while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
      uint64_t ms = 0;
      const auto [ptr, ec] = std::from_chars(text.data() + pos, text.data() + end, ms);
      // Refuses an @ without digits and a number too large for 64 bits.
      if (end == pos || ec != std::errc() || ptr != text.data() + end) {
        return fail(start, "@ wants a time in milliseconds (write \\@ for the character)");
      }
      if (ms > kClockEndMs) {
        return fail(start, "@" + std::to_string(ms) + " is beyond the machine clock");
      }
      // Equal times pass, so several keys may share one. As now starts from time_ms, the order
      // also holds across calls.
      if (ms < now) {
        return fail(start, "@" + std::to_string(ms) + " is earlier than the keys before it (@" +
                               std::to_string(now) + ")");
      }
      now = ms;
      pos = end;
      continue;
    }
    if (c == '<') {
      const size_t close = text.find('>', pos + 1);
      if (close == std::string_view::npos)
        return fail(start, "unclosed < (write \\< for the character)");
      // An empty <> gives an empty name, which key_for_name refuses like any unknown one.
      const std::string_view name = text.substr(pos + 1, close - pos - 1);
      const auto key = key_for_name(name);
      if (!key) return fail(start, "unknown key <" + std::string(name) + ">");
      parsed.push_back({now, *key});
      pos = close + 1;
      continue;
    }
    // Only the backslash is skipped here; the character after it goes straight to the decoding
    // below, past the tests for @, < and line breaks. An escaped line break is therefore refused
    // as a control character.
    if (c == '\\') {
      ++pos;
      if (pos >= text.size())
        return fail(start, "a backslash at the end, with nothing to make literal");
    }
    // Taken after the backslash, so that an error points at the character itself. The loop relies
    // on decode_utf8 to move pos past it.
    const size_t char_start = pos;
    const auto code_point = decode_utf8(text, pos);
    if (!code_point) return fail(char_start, "not valid UTF-8");
    if (*code_point < 0x20 || *code_point == 0x7F) {
      return fail(char_start,
                  "a control character; name the key instead (<Enter>, <Tab>, <Ctrl-G>...)");
    }
    const auto code = unicode_to_cp437(*code_point);
    if (!code) return fail(char_start, "this character has no CP437 code");
    parsed.push_back({now, *key_for_ascii(*code)});
  }
  // Reached only when the whole text parsed; the new keys go after those of earlier calls.
  keys.insert(keys.end(), parsed.begin(), parsed.end());
  time_ms = now;
  return true;
}

}  // namespace pc
