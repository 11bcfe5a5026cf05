// SPDX-License-Identifier: GPL-2.0-or-later
// tests/unit/machine/dos_test.cpp: standard output, files in the current directory, exit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>

#include "platform/machine/machine_state.h"
#include "platform/process/fatal_signals.h"
#include "tests/unit/machine/test_machine.h"

namespace pc_test {
namespace {

namespace fs = std::filesystem;

// A signal that ends the process right between a temporary file's creation and its
// registration, sent from the same thread (a crash signal from outside, kill -SEGV) or landing on
// another thread (as on the window host's): the file goes with the process all the same.
int g_signal = 0;
// Global like the signal number, because the hook that reads them is a plain function pointer and
// cannot carry captured values.
bool g_other_thread = false;

// Called by the machine through after_temp_create while a temporary file is being made.
void signal_at_creation() {
  if (!g_other_thread) {
    ::kill(::getpid(), g_signal);
    return;
  }
  std::thread([] {
    // A new thread inherits the signal mask of the one that starts it. Unblocking here makes this
    // thread able to take the signal even if its creator holds signals back.
    sigset_t all;
    sigfillset(&all);
    ::pthread_sigmask(SIG_UNBLOCK, &all, nullptr);
    ::kill(::getpid(), g_signal);
  }).detach();
  ::usleep(200'000);  // the handler is running on the other thread by now
}

// Gives each test an empty directory of its own and makes it the current one, so that the DOS
// calls can use short relative names. Programs run through run(), and afterwards the tests look at
// the screen, the trace and the real files. The current directory belongs to the whole process, so
// these tests cannot share a process in parallel. Child processes started for the signal tests
// inherit it, which lets the parent check what they left there.
class DosTest : public ::testing::Test, public MachineFixture {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place with the name it chose.
    char pattern[] = "/tmp/kelvra-dos-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Must be read before the change of directory, as TearDown returns to it.
    old_dir_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the directory before deleting it, so the process never stands in one that is gone.
    fs::current_path(old_dir_);
    fs::remove_all(dir_);
  }
  // Gives the exact bytes, with no line end conversion. A missing file also gives an empty string,
  // so whether a file exists is asked of fs::exists instead.
  static std::string contents(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static void write_file(const std::string& name, const std::string& text) {
    // The stream is a temporary: it is flushed and closed at the end of this statement, so the
    // bytes are on file when the function returns. Earlier contents are replaced.
    std::ofstream(name, std::ios::binary) << text;
  }
  // In a child process: a temporary file made with the seam sending the signal, as a program
  // with the handlers installed would.
  void create_temp_file_and_signal(void (*at_creation)()) {
    // Several of the signals would normally dump core, and a core file in the current directory
    // would spoil the check that nothing is left there.
    const rlimit no_core{0, 0};
    ::setrlimit(RLIMIT_CORE, &no_core);
    // Installed in the child only, so the test runner keeps its own signal handling.
    pc::install_fatal_signal_handlers();
    machine.state().dos.after_temp_create = at_creation;
    run([] {
      char name[16];
      dos_create_temp(name, sizeof name);
      ::sleep(10);  // writing the file, while a handler on another thread ends the process
    });
    // Reached only if no signal ended the process. An ordinary exit does not count as killed by a
    // signal, so the test then fails.
    std::_Exit(0);
  }

  // An absolute path, so it stays valid after the current directory changes.
  fs::path dir_;
  fs::path old_dir_;
};

// Standard output on the screen: characters at the cursor, each cell keeps its colours.
TEST_F(DosTest, StdoutToTheScreenKeepsEachCellsAttribute) {
  bool ok = false;
  run([&] {
    for (int col = 1; col <= 80; ++col)
      text_memory()[(col - 1) * 2 + 1] = static_cast<uint8_t>(col);
    // Must have no effect on the output below: standard output leaves attributes alone, unlike the
    // console calls.
    console_set_color(15);
    const char text[] = "Hi\r\nthere\a";
    // The size is given without the terminating zero, which would otherwise be written as a
    // character.
    ok = dos_write_stdout(text, sizeof text - 1);
  });
  EXPECT_TRUE(ok);
  EXPECT_EQ(cell(1, 1), (std::pair<uint8_t, uint8_t>{'H', 1}));
  EXPECT_EQ(cell(2, 1), (std::pair<uint8_t, uint8_t>{'i', 2}));
  EXPECT_EQ(cell(1, 2), (std::pair<uint8_t, uint8_t>{'t', 0x07}));
  // The five letters of "there" take columns 1 to 5 of row 2, and the bell does not move the
  // cursor.
  EXPECT_EQ(video().cursor_col, 6);
  EXPECT_EQ(video().cursor_row, 2);
  EXPECT_EQ(trace.named("stdout"),
            (std::vector<Event>{{0, "stdout", "\"text\":\"Hi\\r\\nthere\\u0007\""}}));
  EXPECT_EQ(trace.named("bell").size(), 1u);
}

TEST_F(DosTest, StdoutScrollsWithTheColoursUnderTheCursorAndExpandsTabs) {
  run([&] {
    console_goto(1, 25);
    // Attribute of column 1, row 25: cell 24 * 80 = 1920, so byte 3841. Only this cell gets 0x2B,
    // which shows later whether the new row copied column 1 or the cursor's column.
    text_memory()[(24 * 80) * 2 + 1] = 0x2B;
    const char text[] = "\tX\n";
    dos_write_stdout(text, sizeof text - 1);
  });
  // The tab goes from column 1 to column 9, X is drawn there, and the line feed scrolls it up to
  // row 24 with the cursor still in column 10.
  EXPECT_EQ(cell(9, 24), (std::pair<uint8_t, uint8_t>{'X', 0x07}));
  EXPECT_EQ(cell(1, 24).second, 0x2B);
  EXPECT_EQ(cell(1, 25), (std::pair<uint8_t, uint8_t>{' ', 0x07}))
      << "the new row takes the colours of the cell under the cursor (column 10)";
  EXPECT_EQ(video().cursor_col, 10);
}

TEST_F(DosTest, RedirectedStdoutGoesToTheFileAndLeavesTheScreen) {
  const int fd = ::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  // Set before the run. The test opened the descriptor and closes it itself once the program has
  // ended.
  machine.set_stdout(pc::StdoutTarget::Redirected, fd);
  bool ok = false;
  run([&] {
    const char text[] = "line one\r\nline two\r\n";
    ok = dos_write_stdout(text, sizeof text - 1);
  });
  ::close(fd);
  EXPECT_TRUE(ok);
  EXPECT_EQ(contents("out.txt"), "line one\r\nline two\r\n");
  EXPECT_EQ(row_text(1, 1, 8), "        ");
  EXPECT_EQ(video().cursor_col, 1);
  EXPECT_EQ(machine.stdout_target(), pc::StdoutTarget::Redirected);
}

TEST_F(DosTest, AFailedStdoutWriteIsReportedWithTheReason) {
  // This device accepts being opened, but each write to it fails with ENOSPC, which gives a
  // dependable full disk.
  const int fd = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(fd, 0);
  machine.set_stdout(pc::StdoutTarget::Redirected, fd);
  bool ok = true;
  std::string reason;
  run([&] {
    ok = dos_write_stdout("x", 1);
    // Fetched inside the same run, directly after the failing call, before another call could
    // change the reason.
    reason = dos_error_text();
  });
  ::close(fd);
  EXPECT_FALSE(ok);
  EXPECT_EQ(reason, std::strerror(ENOSPC));
}

TEST_F(DosTest, CreateWriteCloseKeepsTheBytesAndTracesTheFile) {
  // Longer than the five bytes written later, so leftovers would show if create did not empty the
  // file.
  write_file("ARTIST.APP", "an old and longer application");
  bool wrote = false, closed = false;
  run([&] {
    const int h = dos_create("ARTIST.APP");
    // A failed assertion in a lambda leaves the lambda only, not the test. The flags then stay
    // false and the checks after the run fail too.
    ASSERT_GE(h, 0);
    wrote = dos_write(h, "new\r\n", 5);
    closed = dos_close(h);
  });
  EXPECT_TRUE(wrote);
  EXPECT_TRUE(closed);
  EXPECT_EQ(contents("ARTIST.APP"), "new\r\n") << "create empties an existing file";
  EXPECT_EQ(trace.named("file"),
            (std::vector<Event>{{0, "file", "\"name\":\"ARTIST.APP\",\"size\":5"}}));
}

// The safe way to replace a file: a temporary of a unique name, then a rename over the old one.
TEST_F(DosTest, TempFilesHaveNewNamesAndRenameReplacesTheTarget) {
  write_file("CODER.APP", "old");
  std::string first, second;
  bool renamed = false;
  run([&] {
    char name[16];
    const int a = dos_create_temp(name, sizeof name);
    ASSERT_GE(a, 0);
    // Copied now, because the next call reuses the same buffer.
    first = name;
    const int b = dos_create_temp(name, sizeof name);
    ASSERT_GE(b, 0);
    second = name;
    ASSERT_TRUE(dos_write(a, "fresh", 5));
    ASSERT_TRUE(dos_close(a));
    ASSERT_TRUE(dos_close(b));
    // Comes after the data is written and the handle closed, so the target is replaced by a
    // complete file.
    renamed = dos_rename(first.c_str(), "CODER.APP");
  });
  EXPECT_NE(first, second);
  EXPECT_EQ(first.size(), 8u);
  EXPECT_TRUE(renamed);
  EXPECT_EQ(contents("CODER.APP"), "fresh");
  EXPECT_FALSE(fs::exists(first));
  // A temporary file that was closed but never renamed stays on disk when the program ends
  // normally.
  EXPECT_TRUE(fs::exists(second));
  const auto files = trace.named("file");
  ASSERT_FALSE(files.empty());
  // The last event carries the final name and the size of the new data, not the temporary name.
  EXPECT_EQ(files.back().fields, "\"name\":\"CODER.APP\",\"size\":5");
}

TEST_F(DosTest, ATempNameAlreadyTakenIsPassedOver) {
  std::string made;
  // Whatever name the clock gives first is taken beforehand.
  run([&] {
    char name[16];
    const int h = dos_create_temp(name, sizeof name);
    ASSERT_GE(h, 0);
    dos_close(h);
    made = name;
  });
  // The first machine's own file is moved away and a foreign one takes its name, before a second
  // machine on the same host asks for a temporary file.
  fs::rename(made, made + ".kept");
  write_file(made, "someone else's");
  std::string next;
  pc::Machine again(host);
  test_support::run_as_program(again, [&] {
    char name[16];
    const int h = dos_create_temp(name, sizeof name);
    ASSERT_GE(h, 0);
    dos_close(h);
    next = name;
  });
  EXPECT_NE(next, made);
  // Checks that the name was not only passed over but that the file behind it was left unopened
  // for writing, with its text intact.
  EXPECT_EQ(contents(made), "someone else's");
}

TEST_F(DosTest, ASignalAtATempFilesCreationLeavesNoFile) {
  for (const bool other_thread : {false, true}) {
    for (const int sig : {SIGTERM, SIGHUP, SIGSEGV, SIGBUS, SIGABRT, SIGTRAP, SIGSYS}) {
      SCOPED_TRACE(std::string(other_thread ? "another thread, " : "this thread, ") +
                   strsignal(sig));
      // Set before the child process is started, which then sees these values.
      g_signal = sig;
      g_other_thread = other_thread;
      // Expects death by the very signal that was sent, so a handler that cleaned up and then
      // exited with a status would not pass.
      EXPECT_EXIT(create_temp_file_and_signal(&signal_at_creation), testing::KilledBySignal(sig),
                  "");
      // The file name is worked out only when the check fails. That matters because an empty
      // directory has no first entry to ask for.
      EXPECT_TRUE(fs::is_empty(dir_)) << fs::directory_iterator(dir_)->path();
    }
  }
}

TEST_F(DosTest, DeleteRemovesAFile) {
  write_file("gone.txt", "x");
  bool deleted = false;
  run([&] { deleted = dos_delete("gone.txt"); });
  EXPECT_TRUE(deleted);
  EXPECT_FALSE(fs::exists("gone.txt"));
}

// A call that must fail, with the text dos_error_text() must give afterwards.
struct FailureCase {
  const char* what;
  // Returns true for success. Calls that give a handle are turned into that form with >= 0.
  bool (*call)();
  // Held as a copy, since strerror may reuse its buffer while the other cases are being built.
  std::string reason;
};

inline std::ostream& operator<<(std::ostream& os, const FailureCase& c) { return os << c.what; }

class DosFailureTest : public DosTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(DosFailureTest, FailsWithTheSystemsReason) {
  // Starts as true, so a call that never ran cannot pass for one that failed.
  bool result = true;
  std::string reason;
  run([&] {
    result = GetParam().call();
    reason = dos_error_text();
  });
  EXPECT_FALSE(result) << GetParam().what;
  EXPECT_EQ(reason, GetParam().reason) << GetParam().what;
}

// In the case for the ends of the range, the close of INT_MAX is tried only after the write to
// INT_MIN has returned false, so both must fail for the case to pass.
INSTANTIATE_TEST_SUITE_P(
    Calls, DosFailureTest,
    ::testing::Values(FailureCase{"create in a missing folder",
                                  [] { return dos_create("no/such/X.APP") >= 0; },
                                  std::strerror(ENOENT)},
                      FailureCase{"rename of a missing file",
                                  [] { return dos_rename("missing", "other"); },
                                  std::strerror(ENOENT)},
                      FailureCase{"delete of a missing file", [] { return dos_delete("missing"); },
                                  std::strerror(ENOENT)},
                      FailureCase{"write to a handle never opened",
                                  [] { return dos_write(42, "x", 1); }, "Invalid handle"},
                      FailureCase{"handles at the ends of the range",
                                  [] { return dos_write(INT_MIN, "x", 1) || dos_close(INT_MAX); },
                                  "Invalid handle"},
                      FailureCase{"close twice",
                                  [] {
                                    const int h = dos_create("twice");
                                    dos_close(h);
                                    // Only this second close is judged; the first one has made the
                                    // handle invalid.
                                    return dos_close(h);
                                  },
                                  "Invalid handle"},
                      FailureCase{"temp name into a small buffer",
                                  [] {
                                    // Too short on purpose: a temporary name has 8 characters and
                                    // needs 9 bytes with its terminating zero.
                                    char name[4];
                                    return dos_create_temp(name, sizeof name) >= 0;
                                  },
                                  "Name buffer too small"},
                      FailureCase{"write to a full device",
                                  [] {
                                    const int h = dos_create("/dev/full");
                                    return dos_write(h, "x", 1);
                                  },
                                  std::strerror(ENOSPC)}));

// Puts one more function between the program and dos_exit, to show that the exit does not simply
// return to its caller.
void exit_deep_inside() { dos_exit(3); }

TEST_F(DosTest, ExitEndsTheProgramAtOnceWithItsStatus) {
  bool went_on = false;
  const int status = run([&] {
    exit_deep_inside();
    went_on = true;
  });
  EXPECT_EQ(status, 3);
  EXPECT_FALSE(went_on);
  EXPECT_EQ(host.ended_status, 3);
  EXPECT_EQ(trace.named("exit"), (std::vector<Event>{{0, "exit", "\"status\":3"}}));
}

TEST_F(DosTest, TheEntrysReturnValueIsTheStatus) {
  // Calls the machine directly with a function that returns an int. The plus sign turns the lambda
  // into a plain function pointer.
  const int status = machine.run(+[] {
    // Moves the clock, so the exit event must carry the time of the end: 5 ms are 5000
    // microseconds.
    delay_ms(5);
    return 5;
  });
  EXPECT_EQ(status, 5);
  EXPECT_EQ(trace.named("exit"), (std::vector<Event>{{5000, "exit", "\"status\":5"}}));
}

TEST_F(DosTest, FilesLeftOpenAreClosedWhenTheProgramEnds) {
  run([] {
    const int h = dos_create("left.txt");
    // The handle is never closed by the program, so the bytes can reach the file only through the
    // writes themselves or the machine's closing at the end.
    dos_write(h, "kept", 4);
    dos_exit(0);
  });
  EXPECT_EQ(contents("left.txt"), "kept");
}

}  // namespace
}  // namespace pc_test
