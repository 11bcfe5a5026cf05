// bbsintro on a pseudo-terminal that answers like xterm, like kitty, or not at all: the colour
// strategy that follows, the palette and modes put back, the pty's settings as they were.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "tests/terminal/pty_terminal.h"
#include "tests/terminal/tmux_session.h"

namespace kelvra_test {
namespace {

using namespace std::chrono_literals;

bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
         std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

class PtyRun : public testing::Test {
 protected:
  void SetUp() override {
    if (bin_dir().empty() || !std::filesystem::exists(bin_dir() + "/bbsintro")) GTEST_SKIP() << "bbsintro is not built";
    dir_ = std::filesystem::temp_directory_path() / ("kelvra-pty-" + std::to_string(::getpid()) + "-" +
                                                     testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  std::unique_ptr<PtyTerminal> start(const TerminalKind& kind, const std::string& term) {
    return std::make_unique<PtyTerminal>(80, 60, kind, std::vector<std::string>{bin_dir() + "/bbsintro"}, dir_.string(),
                                         std::vector<std::string>{"TERM=" + term, "LC_ALL=C.UTF-8", "COLORTERM="});
  }
  static bool picture_up(const PtyTerminal& t) { return !t.row_text(30).empty(); }
  std::filesystem::path dir_;
};

TEST_F(PtyRun, XtermPaletteFadesAndThePaletteBack) {
  auto t = start({.palette = true, .sync = true}, "xterm-256color");
  ASSERT_TRUE(t->run_until(picture_up, 30s));
  EXPECT_NE(t->output().find("\x1b]4;"), std::string::npos);     // colours through the palette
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
  // After the last frame: the palette reset, the cursor shown at the start of row 4.
  const std::string& out = t->output();
  const size_t reset = out.rfind("\x1b]104\x1b\\");
  ASSERT_NE(reset, std::string::npos);
  EXPECT_GT(reset, out.rfind("\x1b]4;"));
  EXPECT_NE(out.find("\x1b[?25h", reset), std::string::npos);
  EXPECT_NE(out.find("\x1b[4;1H", reset), std::string::npos);
  EXPECT_TRUE(same_settings(t->settings(), t->settings_at_start()));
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
  EXPECT_EQ(t->output().find("\x1b]4;", probe_end), std::string::npos);  // no palette after the probe
  EXPECT_EQ(t->output().find("\x1b[?2026h"), std::string::npos);
  ::kill(t->pid(), SIGTERM);
  const auto status = t->wait_exit(10s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  const std::string& out = t->output();
  EXPECT_NE(out.find("\x18\x1b[?2026l\x1b[m\x1b[r", out.size() > 200 ? out.size() - 200 : 0), std::string::npos);
  EXPECT_NE(out.rfind("\x1b[?25h"), std::string::npos);
  EXPECT_TRUE(same_settings(t->settings(), t->settings_at_start()));
  EXPECT_FALSE(t->row_text(30).empty());  // the picture stays
}

}  // namespace
}  // namespace kelvra_test
