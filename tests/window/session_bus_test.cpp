// SPDX-License-Identifier: GPL-2.0-or-later
// The window and the D-Bus session bus: without one (HOME unset, missing or fresh) the window
// comes up as fast as with one and the program leaves no process behind; with one the program
// still connects to it.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/window/x_session.h"

namespace kelvra_window_test {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A session bus of the test's own, gone with it.
class PrivateBus {
 public:
  explicit PrivateBus(const fs::path& dir) : address_("unix:path=" + (dir / "bus").string()) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::setsid();
      const int null = ::open("/dev/null", O_WRONLY);  // its notes on the fd limit and such
      ::dup2(null, 2);
      ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", "--nopidfile",
               ("--address=" + address_).c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    const auto give_up = Clock::now() + Millis(10000);
    while (Clock::now() < give_up && connections() < 0) {
      std::this_thread::sleep_for(Millis(20));
    }
  }
  ~PrivateBus() {
    if (pid_ > 0) {
      ::kill(pid_, SIGTERM);
      ::waitpid(pid_, nullptr, 0);
    }
  }
  PrivateBus(const PrivateBus&) = delete;
  PrivateBus& operator=(const PrivateBus&) = delete;

  const std::string& address() const { return address_; }

  // The clients connected besides the one that asks; -1 while the bus does not answer.
  int connections() const {
    const fs::path out =
        fs::temp_directory_path() / ("kelvra-bus-names-" + std::to_string(::getpid()));
    const int status = run_shell("dbus-send --bus=" + shell_quote(address_) +
                                 " --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus"
                                 " org.freedesktop.DBus.ListNames > " +
                                 shell_quote(out.string()) + " 2>/dev/null");
    const std::string names = read_file(out);
    fs::remove(out);
    if (status != 0) return -1;
    int unique = 0;
    for (size_t at = names.find("\":"); at != std::string::npos; at = names.find("\":", at + 1))
      ++unique;
    return unique - 1;
  }

 private:
  std::string address_;
  pid_t pid_ = -1;
};

// Our processes that carry this display in their environment: a program on it and whatever it
// started.
std::vector<pid_t> processes_on(const std::string& display) {
  std::vector<pid_t> out;
  const std::string wanted = "DISPLAY=" + display;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream environ(entry.path() / "environ", std::ios::binary);
    std::string variable;
    while (std::getline(environ, variable, '\0')) {
      if (variable == wanted) {
        out.push_back(std::stoi(name));
        break;
      }
    }
  }
  return out;
}

std::string describe(const std::vector<pid_t>& pids) {
  std::ostringstream out;
  for (pid_t pid : pids) {
    std::string command = read_file("/proc/" + std::to_string(pid) + "/cmdline");
    std::replace(command.begin(), command.end(), '\0', ' ');
    out << pid << " " << command << "; ";
  }
  return out.str();
}

class SessionBus : public testing::Test {
 protected:
  void SetUp() override {
    server_ = XServer::start();
    if (!server_) GTEST_SKIP() << "no Xvfb (or no xdotool) here";
    if (!fs::exists(bin_dir() + "/bbsintro")) GTEST_SKIP() << "bbsintro is not built";
    if (run_shell("command -v dbus-daemon >/dev/null && command -v dbus-send >/dev/null") != 0)
      GTEST_SKIP() << "no dbus-daemon or dbus-send here";
    char pattern[] = "/tmp/kelvra-session-bus-XXXXXX";
    dir_ = ::mkdtemp(pattern);
    bus_ = std::make_unique<PrivateBus>(dir_);
    ASSERT_GE(bus_->connections(), 0) << "the test's own bus did not start";
  }
  void TearDown() override {
    bus_.reset();
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // The quickest of three starts of bbsintro to its window, with env, each closed at once;
  // every process on the display is gone after each.
  Millis window_time(const std::vector<std::string>& env) {
    Millis best = Millis::max();
    for (int run = 0; run < 3; ++run) {
      const auto start = Clock::now();
      WindowProgram p(*server_, "bbsintro", "credits.txt", env);
      if (p.wait_window() == 0) {
        ADD_FAILURE() << "no window: " << read_file(p.dir() / "stderr.txt");
        return Millis::max();
      }
      best = std::min(best, std::chrono::duration_cast<Millis>(Clock::now() - start));
      p.close();
      EXPECT_EQ(p.wait_exit(Millis(10000)), 130);
      const std::vector<pid_t> left = processes_on(server_->name());
      EXPECT_TRUE(left.empty()) << "left behind: " << describe(left);
    }
    return best;
  }

  std::unique_ptr<XServer> server_;
  fs::path dir_;
  std::unique_ptr<PrivateBus> bus_;
};

TEST_F(SessionBus, WithoutOneTheWindowComesUpAtOnceAndNothingIsLeftBehind) {
  const Millis usual = window_time({"DBUS_SESSION_BUS_ADDRESS=" + bus_->address()});
  fs::create_directory(dir_ / "home");
  struct Case {
    const char* name;
    std::string home;  // "HOME" alone unsets it
  } const cases[] = {
      {"HOME unset", "HOME"},
      {"HOME missing", "HOME=" + (dir_ / "nonexistent").string()},
      {"HOME a fresh folder", "HOME=" + (dir_ / "home").string()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither an address nor a user bus in a runtime folder: no session bus at all.
    const Millis took = window_time({c.home, "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"});
    EXPECT_LE(took.count(), usual.count() + 100) << "the usual: " << usual.count() << " ms";
  }
}

TEST_F(SessionBus, WithOneTheProgramStillConnectsToIt) {
  ASSERT_EQ(bus_->connections(), 0);
  WindowProgram p(*server_, "bbsintro", "credits.txt",
                  {"DBUS_SESSION_BUS_ADDRESS=" + bus_->address()});
  ASSERT_NE(p.wait_window(), 0u) << read_file(p.dir() / "stderr.txt");
  EXPECT_EQ(bus_->connections(), 1);
  p.close();
  EXPECT_EQ(p.wait_exit(Millis(10000)), 130);
}

}  // namespace
}  // namespace kelvra_window_test
