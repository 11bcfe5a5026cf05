// SPDX-License-Identifier: GPL-2.0-or-later
// The programs on a pseudo-terminal that answers like xterm, kitty, mlterm or not at all: the
// colour strategy that follows, the palette, modes and keyboard flags put back as they were found
// at the end and at each stop, everything taken over again after it, the pty's settings.
#include "tests/terminal/pty_terminal.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>

#include "tests/terminal/tmux_session.h"

namespace kelvra_test {
namespace {

using namespace std::chrono_literals;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// The terminal's state as text, so that a difference shows where it is.
std::string describe(const PtyTerminal::State& s) {
  std::string text = "palette";
  for (const std::string& p : s.palette) text += " " + p;
  text += "\nmodes";
  for (int m : s.modes) text += " " + std::to_string(m);
  text += "\nkitty " + std::to_string(s.kitty_depth) +
          (s.full_scroll_region ? " full" : " region") +
          (s.cursor_shown ? " cursor" : " no-cursor") + " shape " + std::to_string(s.cursor_style);
  return text;
}

class PtyRun : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(!bin_dir().empty() && std::filesystem::exists(bin_dir() + "/bbsintro"))
        << "bbsintro is not built";
    dir_ = std::filesystem::temp_directory_path() /
           ("kelvra-pty-" + std::to_string(::getpid()) + "-" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::unique_ptr<PtyTerminal> start(const TerminalKind& kind, const std::string& term,
                                     const std::string& program = "bbsintro", int rows = 60,
                                     const std::string& locale = "C.UTF-8") {
    return std::make_unique<PtyTerminal>(
        80, rows, kind, std::vector<std::string>{bin_dir() + "/" + program}, dir_.string(),
        std::vector<std::string>{"TERM=" + term, "LC_ALL=" + locale, "COLORTERM="});
  }
  static bool picture_up(const PtyTerminal& t) { return !t.row_text(30).empty(); }
  // headless-run's standard output of the program ended by a key.
  std::string headless_stdout(const std::string& program) {
    const auto out = dir_ / ("headless-" + program + ".txt");
    run_capture(bin_dir() + "/headless-run " + program + " --keys x --stdout " +
                shell_quote(out.string()) + " >/dev/null 2>&1");
    return read_file(out);
  }
  std::filesystem::path dir_;
};

TEST_F(PtyRun, XtermPaletteFadesAndThePaletteBack) {
  auto t = start({.palette = true, .sync = true}, "xterm-256color");
  ASSERT_TRUE(t->run_until(picture_up, 30s));
  EXPECT_NE(t->output().find("\x1b]4;"), std::string::npos);      // colours through the palette
  EXPECT_NE(t->output().find("\x1b[?2026h"), std::string::npos);  // frames in synchronized output
  EXPECT_EQ(t->output().find("\x1b[38;2"), std::string::npos);    // no per-cell colours
  t->send("x");
  const auto status = t->wait_exit(60s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  // The credits fade carried as palette steps of entry 1 (the terminal's 4).
  EXPECT_NE(t->output().find(";4;rgb:82/82/82\x1b\\"), std::string::npos);
  EXPECT_EQ(t->row_text(0).substr(0, 10), "Cobalt Den");
  EXPECT_EQ(t->row_text(1), "intr0 by: Lanternfox");
  // After the last frame: the palette, modes and cursor as found, the cursor at the start of
  // row 4.
  const std::string& out = t->output();
  EXPECT_EQ(describe(t->state()), describe(t->state_at_start()));
  EXPECT_NE(out.find("\x1b[4;1H", out.rfind("\x1b[?25h")), std::string::npos);
  EXPECT_TRUE(same_settings(t->settings(), t->settings_at_start()));
}

// The user's own palette comes back entry for entry, also where OSC 104 without entries is
// ignored (mlterm), and the picture left standing keeps its colours: painted in colours of its
// own (256 here), not the palette's 16 that were given back.
TEST_F(PtyRun, TheUsersPaletteComesBackAndThePictureKeepsItsColours) {
  const std::vector<std::pair<int, std::string>> user = {{1, "rgb:1212/3434/5656"},
                                                         {13, "rgb:0101/0202/0303"}};
  struct Case {
    const char* what;
    TerminalKind kind;
  };
  const Case cases[] = {
      {"xterm", {.palette = true, .sync = true, .user_palette = user}},
      {"mlterm", {.palette = true, .reset_all = false, .user_palette = user}},
      {"kitty", {.palette = true, .sync = true, .kitty = true, .user_palette = user}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = start(c.kind, "xterm-256color");
    ASSERT_TRUE(t->run_until(picture_up, 30s));
    EXPECT_NE(t->output().find("\x1b]4;0;rgb:"), std::string::npos);  // palette mode
    t->send("x");
    const auto status = t->wait_exit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(describe(t->state()), describe(t->state_at_start()));
    EXPECT_EQ(t->state().palette[1], "rgb:1212/3434/5656");
    EXPECT_EQ(t->state().palette[13], "rgb:0101/0202/0303");
    EXPECT_EQ(t->cell_fg(0, 0).substr(0, 2), "i ");
    EXPECT_GE(std::stoi(t->cell_fg(0, 0).substr(2)), 16) << t->cell_fg(0, 0);
  }
}

// Stopped (SIGTSTP, or Ctrl-Z typed) at several moments: the terminal is handed back as at the
// end; continued, the program takes it over again as at its start and shows its screen, its
// palette and its cursor as before the stop.
TEST_F(PtyRun, StopAndContinueHandTheTerminalBackAndTakeItOverAgain) {
  const std::vector<std::pair<int, std::string>> user = {{4, "rgb:1212/3434/5656"}};
  const auto text_on = [](int row, const char* text) {
    return [row, text](const PtyTerminal& t) {
      return t.row_text(row).find(text) != std::string::npos;
    };
  };
  struct Case {
    const char* what;
    const char* program;
    int rows;
    TerminalKind kind;
    std::function<bool(const PtyTerminal&)> moment;
    const char* stop_key;  // nullptr: SIGTSTP
    bool still;            // the screen stands still at that moment
  };
  const Case cases[] = {
      {"appterm menu, xterm, SIGTSTP",
       "appterm",
       25,
       {.palette = true, .sync = true, .user_palette = user},
       text_on(12, "Quit"),
       nullptr,
       true},
      {"appterm menu, kitty, Ctrl-Z",
       "appterm",
       25,
       {.palette = true, .sync = true, .kitty = true, .user_palette = user},
       text_on(12, "Quit"),
       "\x1b[122;5u",
       true},
      {"bbsintro loop, xterm, Ctrl-Z",
       "bbsintro",
       60,
       {.palette = true, .sync = true, .user_palette = user},
       picture_up,
       "\x1a",
       false},
      {"groupintro, 256 colours, SIGTSTP",
       "groupintro",
       25,
       {.answers = false},
       [](const PtyTerminal& t) { return !t.row_text(10).empty(); },
       nullptr,
       false},
  };
  // Between two of the program's frames: no synchronized update open (the screens compared are
  // whole ones, and the modes are not caught with 2026 set in the middle of a frame).
  const auto between_frames = [](const PtyTerminal& t) {
    const std::vector<int> modes = t.state().modes;
    return std::find(modes.begin(), modes.end(), 2026) == modes.end();
  };
  const auto shown_rows = [](const PtyTerminal& t, int rows) {
    std::vector<std::string> out;
    for (int r = 0; r < rows; ++r) out.push_back(t.row_text(r));
    return out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = start(c.kind, "xterm-256color", c.program, c.rows);
    ASSERT_TRUE(t->run_until(
        [&](const PtyTerminal& now) { return c.moment(now) && between_frames(now); }, 30s));
    const PtyTerminal::State before = t->state();
    const std::vector<std::string> rows_before = t->replayed_rows();
    const std::vector<std::string> shown_before = shown_rows(*t, c.rows);
    if (c.stop_key)
      t->send(c.stop_key);
    else
      ::kill(t->pid(), SIGTSTP);
    ASSERT_TRUE(t->wait_stopped(30s));
    // The hand-back was written before the stop; it may still be on its way through the pty.
    t->run_until([](const PtyTerminal& now) { return now.state() == now.state_at_start(); }, 30s);
    EXPECT_EQ(describe(t->state()), describe(t->state_at_start())) << "handed back";
    EXPECT_TRUE(same_settings(t->settings(), t->settings_at_start()));
    t->continue_program();
    // Taken over again: the pty raw, the program's modes, keyboard flags, cursor and palette, and
    // a standing screen drawn again as it was.
    ASSERT_TRUE(t->run_until(
        [&](const PtyTerminal& now) {
          if (same_settings(now.settings(), now.settings_at_start())) return false;
          const PtyTerminal::State s = now.state();
          if (s.kitty_depth != before.kitty_depth || s.cursor_shown != before.cursor_shown ||
              s.modes != before.modes) {
            return false;
          }
          if (c.kind.palette && s.palette == now.state_at_start().palette) return false;
          if (c.still)
            return s.palette == before.palette && shown_rows(now, c.rows) == shown_before;
          return !(now.row_text(10).empty() && now.row_text(30).empty());
        },
        30s))
        << describe(t->state());
    const PtyTerminal::State after = t->state();
    EXPECT_EQ(after.cursor_shown, before.cursor_shown);
    EXPECT_EQ(after.kitty_depth, before.kitty_depth);
    EXPECT_EQ(after.modes, before.modes);
    EXPECT_FALSE(same_settings(t->settings(), t->settings_at_start()));  // raw again
    if (c.still) {
      EXPECT_EQ(after.palette, before.palette);
      const std::vector<std::string> rows_after = t->replayed_rows();
      for (int r = 0; r < c.rows; ++r) EXPECT_EQ(rows_after[r], rows_before[r]) << "row " << r + 1;
    } else {
      EXPECT_FALSE(t->row_text(10).empty() && t->row_text(30).empty());
    }
    if (c.kind.palette) {
      EXPECT_NE(after.palette, t->state_at_start().palette) << "the program's palette again";
    }
    ::kill(t->pid(), SIGTERM);
    ASSERT_TRUE(t->wait_exit(30s).has_value());
    EXPECT_EQ(describe(t->state()), describe(t->state_at_start())) << "at the end";
  }
}

TEST_F(PtyRun, KittyKeyboardPushedPoppedAndShiftAloneIsAKey) {
  auto t = start({.palette = true, .sync = true, .kitty = true}, "xterm-kitty");
  ASSERT_TRUE(t->run_until(picture_up, 30s));
  EXPECT_NE(t->output().find("\x1b[>31u"), std::string::npos);
  t->send("\x1b[57441;2u");  // Shift down
  t->run_until([](const PtyTerminal&) { return false; }, 100ms);
  t->send("\x1b[57441;2:3u");  // and up
  const auto status = t->wait_exit(60s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  const std::string& out = t->output();
  EXPECT_GT(out.rfind("\x1b[<u"), out.rfind("\x1b[>31u"));
  EXPECT_TRUE(same_settings(t->settings(), t->settings_at_start()));
}

TEST_F(PtyRun, SilentTerminalGets256ColoursAndASignalLeavesItClean) {
  auto t = start({.answers = false}, "xterm");
  ASSERT_TRUE(t->run_until(picture_up, 30s));
  EXPECT_NE(t->output().find("\x1b[38;5;"), std::string::npos);
  const size_t probe_end = t->output().find("\x1b[c");
  ASSERT_NE(probe_end, std::string::npos);
  EXPECT_EQ(t->output().find("\x1b]4;", probe_end),
            std::string::npos);  // no palette after the probe
  EXPECT_EQ(t->output().find("\x1b[?2026h"), std::string::npos);
  ::kill(t->pid(), SIGTERM);
  const auto status = t->wait_exit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  const std::string& out = t->output();
  EXPECT_NE(out.find("\x18\x1b[m\x1b[r", out.size() > 200 ? out.size() - 200 : 0),
            std::string::npos);
  EXPECT_EQ(out.find("\x1b[?2026l"), std::string::npos);  // never set, so never reset
  EXPECT_NE(out.rfind("\x1b[?25h"), std::string::npos);
  EXPECT_TRUE(same_settings(t->settings(), t->settings_at_start()));
  EXPECT_FALSE(t->row_text(30).empty());  // the picture stays
}

// Under LC_ALL=C, common over SSH, what the terminal decodes decides: a UTF-8 terminal gets the
// block and shade characters in UTF-8, a terminal of another 8-bit set ASCII look-alikes, never
// raw CP437 bytes that it would show as other letters.
// The UTF-8 terminal here answers only the plain cursor report, as alacritty, foot, konsole,
// screen and tmux do.
TEST_F(PtyRun, DrawsInTheEncodingTheTerminalDecodes) {
  for (const bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "UTF-8 terminal" : "Latin-1 terminal");
    auto t = start({.utf8 = utf8, .private_cursor_report = false}, "xterm-256color", "bbsintro", 60,
                   "C");
    ASSERT_TRUE(t->run_until(picture_up, 30s));
    const std::string& out = t->output();
    const size_t first_frame = out.find("\x1b[2J");
    ASSERT_NE(first_frame, std::string::npos);
    const std::string frames = out.substr(first_frame);
    if (utf8) {
      EXPECT_NE(frames.find("\xe2\x96"), std::string::npos);  // U+2580-U+259F: blocks and shades
    } else {
      EXPECT_TRUE(std::none_of(frames.begin(), frames.end(),
                               [](char c) { return static_cast<unsigned char>(c) >= 0x80; }));
      std::string screen;
      for (int r = 0; r < 60; ++r) screen += t->row_text(r);
      EXPECT_NE(screen.find_first_of(":%#"), std::string::npos);
    }
    ::kill(t->pid(), SIGTERM);
    ASSERT_TRUE(t->wait_exit(10s).has_value());
  }
}

// A terminal that cannot move the cursor gets no escape sequence at all: the program runs as
// with no screen, reading keys from standard input, and says so once, in a line that fits 80
// columns; what the program writes to standard output shows on the terminal.
TEST_F(PtyRun, DumbTerminalRunsWithoutAScreenAndSaysSo) {
  for (const char* name : {"bbsintro", "groupintro"}) {
    SCOPED_TRACE(name);
    auto t = start({.palette = true}, "dumb", name, 25);
    ASSERT_TRUE(t->run_until(
        [](const PtyTerminal& p) { return p.output().find("no screen") != std::string::npos; },
        10s))
        << t->output();
    t->send("x\r");
    const auto status = t->wait_exit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string& out = t->output();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    const size_t warning = out.find(std::string(name) + ": TERM=dumb cannot move the cursor");
    ASSERT_NE(warning, std::string::npos) << out;
    EXPECT_LE(out.find("\r\n", warning) - warning, 79u) << out.substr(warning);
    std::string credits = headless_stdout(name);
    std::erase(credits, '\r');
    ASSERT_FALSE(credits.empty());
    for (size_t line = 0; line < credits.size();) {
      const size_t end = credits.find('\n', line);
      EXPECT_NE(out.find(credits.substr(line, end - line)), std::string::npos)
          << "credit line " << credits.substr(line, end - line) << " in " << out;
      line = end == std::string::npos ? credits.size() : end + 1;
    }
  }
}

// No terminal and nothing on standard input: the program ends as after the break key, and says
// why in one line.
TEST_F(PtyRun, NoKeyboardAtAllEndsWithOneLineSayingWhy) {
  if (!std::filesystem::exists(bin_dir() + "/appterm")) GTEST_SKIP() << "appterm is not built";
  int status = 0;
  run_capture("cd " + shell_quote(dir_.string()) + " && env -u DISPLAY -u WAYLAND_DISPLAY setsid " +
                  shell_quote(bin_dir() + "/appterm") + " </dev/null >/dev/null 2>err.txt",
              &status);
  EXPECT_EQ(status, 130);
  EXPECT_EQ(read_file(dir_ / "err.txt"),
            "appterm: no keyboard: standard input has ended, so the break key ends the program\n");
}

// 2,000 keys sent at once while the program is busy, far more than the BIOS queue holds: the
// terminal host reads on only as the program takes keys, so every key arrives, in order.
TEST_F(PtyRun, AFloodOfKeysArrivesWholeAndInOrder) {
  std::string keys;
  for (int i = 0; i < 2000; ++i) keys += static_cast<char>('a' + i % 26);
  keys += '\r';
  const std::string out = (dir_ / "typed.txt").string();
  PtyTerminal t(80, 25, {.palette = true, .sync = true},
                {"/bin/sh", "-c", "exec \"$0\" > \"$1\"", KELVRA_TYPED_KEYS, out}, dir_.string(),
                {"TERM=xterm-256color", "LC_ALL=C.UTF-8"});
  ASSERT_TRUE(
      t.run_until([](const PtyTerminal& p) { return (p.settings().c_lflag & ICANON) == 0; }, 30s))
      << "the terminal never went raw";
  t.send(keys);
  const auto status = t.wait_exit(30s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  const std::string typed = read_file(out);
  EXPECT_EQ(typed.size(), keys.size());
  const auto [lost, _] = std::mismatch(keys.begin(), keys.end(), typed.begin(), typed.end());
  EXPECT_EQ(lost - keys.begin(), static_cast<ptrdiff_t>(keys.size()))
      << "the keys are the same up to here";
  EXPECT_TRUE(same_settings(t.settings(), t.settings_at_start()));
}

// SIGTERM or a crash at any moment: the picture left standing keeps its own colours (every cell
// painted again in colours of its own: 24-bit where the terminal has it, else 256) and the user's
// palette is back, as at a normal end.
TEST_F(PtyRun, AfterASignalThePictureKeepsItsColoursAndThePaletteComesBack) {
  const std::vector<std::pair<int, std::string>> user = {{4, "rgb:ffff/0000/0000"}};
  const auto tagline = [](const PtyTerminal& t) {
    return t.row_text(24).find("iN zORB wE tRUST") != std::string::npos;
  };
  struct Case {
    const char* what;
    const char* program;
    int rows;
    int signal;
    bool direct;  // the terminal keeps 24-bit colours (its SGR read-back says so)
    std::function<bool(const PtyTerminal&)> moment;
  };
  const Case cases[] = {
      {"groupintro's tagline, SIGTERM, 256 colours", "groupintro", 25, SIGTERM, false, tagline},
      {"groupintro's tagline, SIGSEGV, 24-bit", "groupintro", 25, SIGSEGV, true, tagline},
      {"bbsintro's loop, SIGSEGV, 256 colours", "bbsintro", 60, SIGSEGV, false, picture_up},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = start({.palette = true, .sync = true, .sgr_readback = c.direct, .user_palette = user},
                   "xterm-256color", c.program, c.rows);
    ASSERT_TRUE(t->run_until(c.moment, 60s));
    ASSERT_NE(t->output().find("\x1b]4;0;rgb:"), std::string::npos);  // the palette strategy
    std::vector<std::string> before;
    for (int r = 0; r < c.rows; ++r) before.push_back(t->row_text(r));
    ::kill(t->pid(), c.signal);
    const auto status = t->wait_exit(20s);
    ASSERT_TRUE(status.has_value());
    EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == c.signal) << *status;
    EXPECT_EQ(describe(t->state()), describe(t->state_at_start()));
    EXPECT_EQ(t->state().palette[4], "rgb:ffff/0000/0000");
    int faults = 0, painted = 0;
    for (int r = 0; r < c.rows && faults < 5; ++r) {
      const std::string text = t->row_text(r);
      if (std::string(c.program) == "groupintro") {
        EXPECT_EQ(text, before[r]) << "row " << r + 1;
      }
      for (int col = 0; col < 80 && faults < 5; ++col) {
        // A blank shows no foreground.
        const bool blank = col >= static_cast<int>(text.size()) || text[col] == ' ';
        std::vector<std::string> colours = {t->cell_bg(r, col)};
        if (!blank) colours.push_back(t->cell_fg(r, col));
        for (const std::string& colour : colours) {
          const bool own = c.direct
                               ? colour[0] == '#'
                               : colour.rfind("i ", 0) == 0 && std::stoi(colour.substr(2)) >= 16;
          if (!own) {
            ADD_FAILURE() << "row " << r + 1 << " col " << col + 1 << ": " << colour;
            ++faults;
          }
        }
        painted += !blank;
      }
    }
    EXPECT_GT(painted, 100);
  }
}

// Over a slow link (a 400 ms round trip), the probe waits as long as the answers take: the
// palette and the encoding are found (LC_ALL=C, a UTF-8 terminal). Answers later than any
// limit are dropped when they come, never keys.
TEST_F(PtyRun, ASlowLinkStillFindsThePaletteAndTheEncoding) {
  auto t =
      start({.palette = true, .sync = true, .private_cursor_report = false, .round_trip_ms = 400},
            "xterm-256color", "bbsintro", 60, "C");
  ASSERT_TRUE(t->run_until(picture_up, 30s));
  const std::string& out = t->output();
  EXPECT_NE(out.find("\x1b]4;0;rgb:"), std::string::npos) << "colours through the palette";
  EXPECT_NE(out.find("\x1b[?2026h"), std::string::npos);
  const size_t first_frame = out.find("\x1b[2J");
  ASSERT_NE(first_frame, std::string::npos);
  EXPECT_NE(out.find("\xe2\x96", first_frame), std::string::npos) << "blocks in UTF-8";
  ::kill(t->pid(), SIGTERM);
  ASSERT_TRUE(t->wait_exit(10s).has_value());
  EXPECT_EQ(describe(t->state()), describe(t->state_at_start()));

  // Slower than the probe waits: the answers come once the program runs, and are not keys.
  const std::string typed = (dir_ / "typed.txt").string();
  PtyTerminal late(80, 25, {.palette = true, .round_trip_ms = 2 * 2000 + 500},
                   {"/bin/sh", "-c", "exec \"$0\" > \"$1\"", KELVRA_TYPED_KEYS, typed},
                   dir_.string(), {"TERM=xterm-256color", "LC_ALL=C.UTF-8"});
  ASSERT_TRUE(late.run_until(
      [](const PtyTerminal& p) {
        return (p.settings().c_lflag & ICANON) == 0 && p.replies_sent() &&
               p.output().find("\x1b[2J") != std::string::npos;
      },
      30s));
  late.run_until([](const PtyTerminal&) { return false; }, 300ms);  // the answers are read
  late.send("x\r");
  ASSERT_TRUE(late.wait_exit(30s).has_value());
  EXPECT_EQ(read_file(typed), "x\r");
}

// TERM=linux says what the terminal claims, not what it is: kitty told so answers DA2 and gets
// OSC 4, never the console's own palette sequence, which it would print; the console itself
// (no DA2, prints string sequences) gets nothing but what it takes, and its palette sequence.
TEST_F(PtyRun, TermLinuxIsDecidedByTheAnswers) {
  {
    SCOPED_TRACE("kitty with TERM=linux");
    auto t = start({.palette = true, .sync = true, .kitty = true, .da2 = 1}, "linux");
    ASSERT_TRUE(t->run_until(picture_up, 30s));
    EXPECT_EQ(t->output().find("\x1b]P"), std::string::npos);
    EXPECT_NE(t->output().find("\x1b]4;0;rgb:"), std::string::npos);
    ::kill(t->pid(), SIGTERM);
    ASSERT_TRUE(t->wait_exit(10s).has_value());
    EXPECT_EQ(describe(t->state()), describe(t->state_at_start()));
  }
  {
    SCOPED_TRACE("the Linux console");
    auto t = start({.da2 = -1, .linux_console = true}, "linux");
    ASSERT_TRUE(t->run_until(picture_up, 30s));
    const std::string& out = t->output();
    EXPECT_NE(out.find("\x1b]P"), std::string::npos);
    EXPECT_EQ(out.find("\x1b]4"), std::string::npos);
    EXPECT_EQ(out.find("\x1bP"), std::string::npos);
    ::kill(t->pid(), SIGTERM);
    ASSERT_TRUE(t->wait_exit(10s).has_value());
  }
}

// Nothing a terminal did not ask for or cannot take, kitty as the model: no termcap query where
// the SGR read-back told already, synchronized output ended only where it was begun, no request
// to grow the window; the cursor as the adapter's underline, and the terminal's own shape back.
TEST_F(PtyRun, KittyGetsNothingItCannotTake) {
  auto t = start({.palette = true,
                  .sync = true,
                  .kitty = true,
                  .sgr_readback = true,
                  .da2 = 1,
                  .cursor_style = "6"},
                 "xterm-256color", "appterm", 24);
  ASSERT_TRUE(t->run_until(
      [](const PtyTerminal& p) {
        for (int r = 0; r < 24; ++r)
          if (p.row_text(r).find("Quit") != std::string::npos) return true;
        return false;
      },
      60s));
  t->send("\r");  // the coder's first field: the cursor shows
  ASSERT_TRUE(t->run_until(
      [](const PtyTerminal& p) { return p.output().find("\x1b[3 q") != std::string::npos; }, 60s));
  ::kill(t->pid(), SIGTERM);
  ASSERT_TRUE(t->wait_exit(10s).has_value());
  const std::string& out = t->output();
  EXPECT_EQ(out.find("\x1bP+q"), std::string::npos);
  EXPECT_EQ(out.find("\x1b[8;"), std::string::npos);
  int depth = 0;
  for (size_t at = out.find("\x1b[?2026"); at != std::string::npos;
       at = out.find("\x1b[?2026", at + 1)) {
    const char final_byte = out[at + 7];
    if (final_byte == '$') continue;  // the query
    depth += final_byte == 'h' ? 1 : -1;
    ASSERT_GE(depth, 0) << "an end without a start at byte " << at;
    depth = std::min(depth, 1);  // a start while pending is harmless
  }
  EXPECT_EQ(describe(t->state()), describe(t->state_at_start()));  // the shape 6 included
}

}  // namespace
}  // namespace kelvra_test
