// SPDX-License-Identifier: GPL-2.0-or-later
// The programs in tmux: what the pane shows at chosen moments, standard output keeping its DOS
// meaning, the break key and signals, and the terminal as it was after every way out.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/terminal/tmux_session.h"

namespace kelvra_test {
namespace {

using namespace std::chrono_literals;

// A pane line captured with -e, split into cells with the colours tmux reports for each.
struct PaneCell {
  std::string text;    // one character, UTF-8
  std::string fg, bg;  // the SGR colour as tmux writes it, e.g. "38;2;85;85;85"; "" for default
};

std::vector<PaneCell> pane_cells(const std::string& line) {
  std::vector<PaneCell> cells;
  std::string fg, bg;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
      const size_t end = line.find('m', i);
      std::string params = line.substr(i + 2, end - i - 2);
      // Split into attributes: 38;2;r;g;b and 48;2;r;g;b take their numbers with them.
      std::vector<std::string> parts;
      size_t p = 0;
      while (p <= params.size()) {
        const size_t semi = params.find(';', p);
        parts.push_back(params.substr(p, semi == std::string::npos ? std::string::npos : semi - p));
        if (semi == std::string::npos) break;
        p = semi + 1;
      }
      for (size_t k = 0; k < parts.size(); ++k) {
        const std::string& a = parts[k];
        if ((a == "38" || a == "48") && k + 1 < parts.size()) {
          const size_t take = parts[k + 1] == "2" ? 5 : 3;
          std::string v;
          for (size_t j = k; j < k + take && j < parts.size(); ++j)
            v += (v.empty() ? "" : ";") + parts[j];
          (a == "38" ? fg : bg) = v;
          k += take - 1;
        } else if (a == "0" || a.empty()) {
          fg.clear();
          bg.clear();
        } else if (a == "39") {
          fg.clear();
        } else if (a == "49") {
          bg.clear();
        }
      }
      i = end + 1;
      continue;
    }
    size_t len = 1;
    const auto b = static_cast<unsigned char>(line[i]);
    if (b >= 0xF0)
      len = 4;
    else if (b >= 0xE0)
      len = 3;
    else if (b >= 0xC0)
      len = 2;
    cells.push_back({line.substr(i, len), fg, bg});
    i += len;
  }
  return cells;
}

std::string program(const std::string& name) { return bin_dir() + "/" + name; }

// headless-run with these arguments, which must run to the program's own end (status 0).
void headless_run(const std::string& args) {
  int status = 0;
  const std::string complaint =
      run_capture(program("headless-run") + " " + args + " 2>&1 >/dev/null", &status);
  if (status != 0)
    ADD_FAILURE() << "headless-run " << args << ": status " << status << ", " << complaint;
}

// headless-run's standard output of a program with these keys, for comparison.
std::string headless_stdout(const std::string& name, const std::string& keys,
                            const std::filesystem::path& dir) {
  const auto out = dir / ("headless-" + name + ".txt");
  headless_run(name + " --keys " + shell_quote(keys) + " --stdout " + shell_quote(out.string()));
  return read_file(out);
}

class Programs : public testing::Test {
 protected:
  // The build requires tmux and builds the programs first: anything missing is a fault.
  void SetUp() override {
    ASSERT_TRUE(have_tmux()) << "tmux is not installed";
    ASSERT_FALSE(bin_dir().empty()) << "KELVRA_BIN is not set";
    for (const char* name : {"appterm", "groupintro", "bbsintro", "headless-run"}) {
      ASSERT_TRUE(std::filesystem::exists(program(name))) << name << " is not built";
    }
  }
  // The terminal as the program found it: the same settings, the cursor shown.
  void expect_terminal_back(const TmuxSession& s) {
    EXPECT_EQ(read_file(s.dir() / "before"), read_file(s.dir() / "after"));
    EXPECT_FALSE(read_file(s.dir() / "before").empty());
    EXPECT_EQ(s.display("#{cursor_flag}"), "1");
    EXPECT_EQ(s.display("#{alternate_on}"), "0");
  }
};

// The answers of one artist application: the handle, ten answers, four reason lines.
const std::vector<std::string> kArtistAnswers = {"Tester", "one", "two",   "three", "four",
                                                 "five",   "six", "seven", "eight", "nine",
                                                 "ten",    "r1",  "r2",    "r3",    "r4"};

bool menu_up(const TmuxSession& t) {
  const auto rows = t.lines();
  return rows.size() > 12 && rows[12].find("Quit") != std::string::npos;
}

// The label on this row (1-based) in the highlight's colours, 9 on 7.
bool highlighted(const TmuxSession& t, int row) {
  const auto cells = pane_cells(t.lines(true)[static_cast<size_t>(row - 1)]);
  if (cells.size() < 47) return false;
  for (size_t c = 34; c < 47; ++c) {
    if (cells[c].bg != "48;2;170;170;170") return false;
  }
  return cells[40].fg == "38;2;85;85;255";
}

TEST_F(Programs, AppTermArtistApplicationAsInAHeadlessRun) {
  TmuxSession s(80, 25, program("appterm"));
  ASSERT_TRUE(s.wait_for(menu_up, 60s)) << s.capture();
  ASSERT_TRUE(s.wait_for([](const TmuxSession& t) { return highlighted(t, 10); }, 10s))
      << s.capture(true);
  s.keys("Up Up");
  ASSERT_TRUE(s.wait_for(
      [](const TmuxSession& t) { return highlighted(t, 12) && !highlighted(t, 10); }, 10s))
      << s.capture(true);
  s.keys("Enter");
  // Typed ahead: the fields take the keys as they come to them.
  std::string script = "<Up><Up><Enter>";
  for (const std::string& answer : kArtistAnswers) {
    s.type(answer);
    s.keys("Enter");
    script += answer + "<Enter>";
  }
  // The chat screen: the handle in its slot on row 19 from column 54, white on black.
  ASSERT_TRUE(s.wait_for(
      [](const TmuxSession& t) {
        const auto rows = t.lines();
        return rows.size() >= 19 && rows[18].find("Tester") != std::string::npos;
      },
      90s))
      << s.capture();
  const auto slot = pane_cells(s.lines(true)[18]);
  ASSERT_GT(slot.size(), 60u);
  std::string handle;
  for (size_t c = 53; c < 59; ++c) {
    handle += slot[c].text;
    EXPECT_EQ(slot[c].fg, "38;2;255;255;255") << "column " << c + 1;
    EXPECT_EQ(slot[c].bg, "48;2;0;0;0") << "column " << c + 1;
  }
  EXPECT_EQ(handle, "Tester");
  EXPECT_EQ(s.wait_exit(180s), 0);
  // The file, byte for byte as the headless run writes it with the same answers.
  const auto headless_dir = s.dir() / "headless";
  std::filesystem::create_directories(headless_dir);
  headless_run("appterm --keys " + shell_quote(script) + " --cwd " +
               shell_quote(headless_dir.string()));
  const std::string expected = read_file(headless_dir / "ARTIST.APP");
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(read_file(s.dir() / "ARTIST.APP"), expected);
  expect_terminal_back(s);
}

TEST_F(Programs, AppTermCtrlCInAFieldIsTheBreakKey) {
  TmuxSession s(80, 25, program("appterm"));
  ASSERT_TRUE(s.wait_for(menu_up, 60s)) << s.capture();
  s.keys("Enter");
  ASSERT_TRUE(s.wait_for_text("hANDLE", 60s)) << s.capture();
  s.type("ab");
  s.keys("C-c");
  EXPECT_EQ(s.wait_exit(30s), 130);
  EXPECT_FALSE(std::filesystem::exists(s.dir() / "CODER.APP"));
  expect_terminal_back(s);
}

TEST_F(Programs, GroupintroTaglineAndCreditsIntoARedirection) {
  TmuxSession s(80, 25, program("groupintro"), "> credits.txt");
  // The tagline in green on black on row 25, and its highlight: light cyan on green.
  ASSERT_TRUE(s.wait_for_text("iN zORB wE tRUST", 60s)) << s.capture();
  ASSERT_TRUE(s.wait_for(
      [](const TmuxSession& t) {
        const auto rows = t.lines(true);
        if (rows.size() < 25) return false;
        const auto cells = pane_cells(rows[24]);
        for (size_t c = 31; c < 47 && c < cells.size(); ++c) {
          if (cells[c].text != " " && cells[c].fg == "38;2;85;255;255" &&
              cells[c].bg == "48;2;0;170;0")
            return true;
        }
        return false;
      },
      10s))
      << s.capture(true);
  const auto row = pane_cells(s.lines(true)[24]);
  int plain = 0;
  for (size_t c = 28; c < 50; ++c)
    plain += row[c].fg == "38;2;0;170;0" && row[c].bg == "48;2;0;0;0";
  EXPECT_GE(plain, 12);
  s.type("x");
  EXPECT_EQ(s.wait_exit(60s), 0);
  // The credit lines went to the file, as in a headless run; the screen ends in light cyan on
  // green, without text.
  EXPECT_EQ(read_file(s.dir() / "credits.txt"), headless_stdout("groupintro", "x", s.dir()));
  EXPECT_EQ(read_file(s.dir() / "credits.txt").substr(0, 8), "zorb-tro");
  const auto first = pane_cells(s.lines(true)[0]);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(first[0].bg, "48;2;0;170;0");
  expect_terminal_back(s);
}

TEST_F(Programs, BbsintroMarqueeBandsThenCreditsOnTheScreen) {
  TmuxSession s(80, 60, program("bbsintro"));
  // The marquee fills row 1; each band of 16 columns has its brightness.
  const char* bands[5] = {"38;2;85;85;85", "38;2;170;170;170", "38;2;255;255;255",
                          "38;2;170;170;170", "38;2;85;85;85"};
  ASSERT_TRUE(s.wait_for(
      [](const TmuxSession& t) {
        const auto rows = t.lines();
        return !rows.empty() && rows[0].size() > 10 && rows[0][3] != ' ' && rows[0][5] != ' ';
      },
      60s))
      << s.capture();
  const auto marquee = pane_cells(s.lines(true)[0]);
  int checked = 0;
  for (size_t c = 2; c < 79 && c < marquee.size(); ++c) {
    if (marquee[c].text == " ") continue;
    EXPECT_EQ(marquee[c].fg, bands[c / 16]) << "column " << c + 1;
    ++checked;
  }
  EXPECT_GT(checked, 30);
  // The picture window, rows 6-55, is drawn; rows 2-5 stay blank.
  const auto rows = s.lines();
  EXPECT_EQ(rows[2].find_first_not_of(' '), std::string::npos);
  EXPECT_NE(rows[30].find_first_not_of(' '), std::string::npos);

  s.type("x");
  EXPECT_EQ(s.wait_exit(60s), 0);
  // The credits on the screen: two white lines, one light grey, the cursor below them.
  const auto text = s.lines();
  std::string expected = headless_stdout("bbsintro", "x", s.dir());
  std::erase(expected, '\r');  // DOS line ends
  EXPECT_EQ(text[0] + "\n" + text[1] + "\n" + text[2] + "\n", expected);
  EXPECT_EQ(pane_cells(s.lines(true)[0])[0].fg, "38;2;255;255;255");
  EXPECT_EQ(pane_cells(s.lines(true)[2])[0].fg, "38;2;170;170;170");
  EXPECT_EQ(s.display("#{cursor_x},#{cursor_y}"), "0,3");
  expect_terminal_back(s);
}

TEST_F(Programs, SmallTerminalSaysWhatItNeedsAndRedrawsOnResize) {
  TmuxSession s(80, 40, program("bbsintro"));
  ASSERT_TRUE(s.wait_for_text("80x60", 30s)) << s.capture();
  EXPECT_NE(s.lines()[39].find("80x60"), std::string::npos);
  s.resize(80, 60);
  ASSERT_TRUE(s.wait_for(
      [](const TmuxSession& t) {
        const auto rows = t.lines();
        return rows.size() == 60 && rows[54].find_first_not_of(' ') != std::string::npos &&
               t.capture().find("80x60") == std::string::npos;
      },
      10s))
      << s.capture();
  ::kill(s.pid(), SIGTERM);
  EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
  expect_terminal_back(s);
}

// Every signal whose default action ends the process, crashes included, spread over the three
// programs: the terminal comes back as it was, the last screen stays, and the status says which
// signal ended the program. SIGXFSZ is not among them: the programs ignore it, so that a write
// past the file-size limit fails as an error of its own.
// 80x24, one row short of the screen: what happens is seen (the menu, the field with the cursor,
// groupintro's tagline on row 25, bbsintro's marquee), the last line says which rows are shown,
// and it is gone at the end.
TEST_F(Programs, EachProgramAt80x24) {
  struct Case {
    const char* program;
    std::function<bool(const TmuxSession&)> seen;
    const char* end_keys;  // typed to end; nullptr: SIGTERM
  };
  const auto text = [](const char* t) {
    return [t](const TmuxSession& s) { return s.capture().find(t) != std::string::npos; };
  };
  const Case cases[] = {
      {"appterm", text("Quit"), nullptr},
      {"groupintro", text("iN zORB wE tRUST"), "x"},
      {"bbsintro",
       [](const TmuxSession& s) {
         const auto rows = s.lines();
         return !rows.empty() && rows[0].size() > 10 && rows[0][3] != ' ' &&
                s.capture().find("80x60 needed") != std::string::npos;
       },
       nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    TmuxSession s(80, 24, program(c.program), "> /dev/null");
    ASSERT_TRUE(s.wait_for(c.seen, 60s)) << s.capture();
    EXPECT_NE(s.lines()[23].find("needed, this terminal is 80x24: rows "), std::string::npos)
        << s.lines()[23];
    if (std::string(c.program) == "appterm") {
      s.keys("Enter");  // the coder's first field
      ASSERT_TRUE(s.wait_for_text("hANDLE", 60s)) << s.capture();
    }
    if (c.end_keys) {
      s.type(c.end_keys);
      EXPECT_EQ(s.wait_exit(60s), 0);
    } else {
      ::kill(s.pid(), SIGTERM);
      EXPECT_EQ(s.wait_exit(), 128 + SIGTERM);
    }
    EXPECT_EQ(s.capture().find("needed, this terminal"), std::string::npos) << s.capture();
    expect_terminal_back(s);
  }
}

TEST_F(Programs, SignalsAndCrashesPutTheTerminalBack) {
  const char* const programs[] = {"bbsintro", "appterm", "groupintro"};
  const int signals[] = {SIGTERM, SIGINT,  SIGHUP,    SIGQUIT, SIGSEGV,   SIGABRT,
                         SIGUSR1, SIGUSR2, SIGALRM,   SIGPROF, SIGVTALRM, SIGPWR,
                         SIGSYS,  SIGXCPU, SIGSTKFLT, SIGIO,   SIGTRAP,   SIGRTMIN + 3};
  for (size_t i = 0; i < std::size(signals); ++i) {
    const int sig = signals[i];
    const std::string name = programs[i % std::size(programs)];
    SCOPED_TRACE(name + ", signal " + std::to_string(sig) + " (" + strsignal(sig) + ")");
    const int rows = name == "bbsintro" ? 60 : 25;
    TmuxSession s(80, rows, program(name));
    // Running: the terminal raw, something drawn; bbsintro hides the cursor at once.
    ASSERT_TRUE(s.wait_for(
        [&](const TmuxSession& t) {
          return t.capture().find_first_not_of(" \n") != std::string::npos &&
                 run_capture("stty -F " + t.display("#{pane_tty}") + " -a").find("-icanon") !=
                     std::string::npos &&
                 (name != "bbsintro" || t.display("#{cursor_flag}") == "0");
        },
        30s))
        << s.capture();
    ::kill(s.pid(), sig);
    EXPECT_EQ(s.wait_exit(), 128 + sig);
    expect_terminal_back(s);
    // The last screen stays standing.
    EXPECT_NE(s.capture().find_first_not_of(" \n"), std::string::npos);
  }
}

// nohup PROGRAM, and the pane closed under it: the terminal hangs up with SIGHUP ignored. Each
// program ends at once with the break key's status, instead of waiting on a terminal that is
// gone.
TEST_F(Programs, AHangUpEndsTheProgramWhenSighupIsIgnored) {
  for (const std::string name : {"bbsintro", "appterm", "groupintro"}) {
    SCOPED_TRACE(name);
    const int rows = name == "bbsintro" ? 60 : 25;
    // The shell between ignores the hang-up too, to write down the program's status. A sanitized
    // program checks for leaks at its exit by stopping itself from a tracer with SIGSTOP; the
    // SIGCONT that the hang-up sends the terminal's process group at that very moment can discard
    // that stop, and the checker then waits for ever. The leak check is left out here.
    TmuxSession s(
        80, rows, "sh",
        "-c " + shell_quote("echo $$ > sh.pid; trap '' HUP; "
                            "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0 nohup " +
                            shell_quote(program(name)) +
                            " >/dev/null 2>nohup.err; echo $? > hup-status"));
    ASSERT_TRUE(s.wait_for(
        [&](const TmuxSession& t) {
          return run_capture("stty -F " + t.display("#{pane_tty}") + " -a").find("-icanon") !=
                 std::string::npos;
        },
        30s))
        << s.capture();
    const auto closed = std::chrono::steady_clock::now();
    s.kill_pane();
    const auto status_file = s.dir() / "hup-status";
    while (!std::filesystem::exists(status_file) && std::chrono::steady_clock::now() - closed < 20s)
      std::this_thread::sleep_for(10ms);
    if (!std::filesystem::exists(status_file)) {
      // Not left spinning behind the test: the program is the shell's one child.
      run_capture("pkill -KILL -P " + read_file(s.dir() / "sh.pid"));
      FAIL() << "still running 20 s after the hang-up";
    }
    EXPECT_EQ(read_file(status_file), "130\n") << read_file(s.dir() / "nohup.err");
  }
}

}  // namespace
}  // namespace kelvra_test
