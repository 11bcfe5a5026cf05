// SPDX-License-Identifier: GPL-2.0-or-later
// platform/host/terminal/terminal_device.cpp: termios, the stop and resize handlers and the
// async-signal-safe restore.
//
// The handlers need the terminal's fd, its saved modes and the restore bytes without touching
// any object, so those live in this file's static storage (one controlling terminal a process).
// The bytes for the handlers are kept twice: the main flow writes the copy the handlers do not
// read, then makes it the one they read, and stops writing once a handler has begun.
#include "platform/host/terminal/terminal_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "platform/process/fatal_signals.h"

namespace pc::terminal {
namespace {

struct RestoreBuffer {
  std::unique_ptr<char[]> data;
  size_t size = 0;
  size_t capacity = 0;
};

int g_fd = -1;
termios g_saved{};
termios g_raw{};
volatile sig_atomic_t g_have_saved = 0;
RestoreBuffer g_restore[2];
std::atomic<int> g_active{0};
std::atomic<bool> g_restoring{false};  // a handler reads g_restore[g_active]
int g_wake[2] = {-1, -1};

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the handlers may only use lock-free atomics");

struct sigaction g_previous_winch, g_previous_tstp, g_previous_cont;

// Signal-safe: write(2) and poll(2) only. Gives up after a second in which the terminal took
// nothing.
void write_raw(const char* data, size_t size) {
  int waits = 0;
  while (size > 0) {
    const ssize_t n = ::write(g_fd, data, size);
    if (n > 0) {
      data += n;
      size -= static_cast<size_t>(n);
      waits = 0;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && waits++ < 20) {
      pollfd p{g_fd, POLLOUT, 0};
      ::poll(&p, 1, 50);
      continue;
    }
    return;
  }
}

void restore_now() {
  if (g_fd < 0) return;
  g_restoring.store(true);
  const RestoreBuffer& b = g_restore[g_active.load()];
  write_raw(b.data.get(), b.size);
  if (g_have_saved) ::tcsetattr(g_fd, TCSADRAIN, &g_saved);
}

void wake(char why) {
  if (g_wake[1] >= 0) {
    const ssize_t ignored = ::write(g_wake[1], &why, 1);
    (void)ignored;
  }
}

void on_winch(int) {
  const int saved_errno = errno;
  wake('w');
  errno = saved_errno;
}

// A stop asked for (kill -TSTP; Ctrl-Z arrives as a key and asks the same way) is taken up by the
// main loop, which hands the terminal back as at the end before it stops.
void on_tstp(int) {
  const int saved_errno = errno;
  wake('z');
  errno = saved_errno;
}

// Running again after any stop: raw mode back at once, the screen told to take the terminal over.
void on_cont(int) {
  const int saved_errno = errno;
  if (g_have_saved) ::tcsetattr(g_fd, TCSADRAIN, &g_raw);
  wake('c');
  errno = saved_errno;
}

void install(int sig, void (*handler)(int), int flags, struct sigaction* previous) {
  struct sigaction sa {};
  sa.sa_handler = handler;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = flags;
  ::sigaction(sig, &sa, previous);
}

}  // namespace

std::unique_ptr<TerminalDevice> TerminalDevice::open() {
  if (g_fd >= 0) return nullptr;  // one at a time
  const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return nullptr;
  if (!::isatty(fd)) {
    ::close(fd);
    return nullptr;
  }
  if (::pipe2(g_wake, O_NONBLOCK | O_CLOEXEC) != 0) {
    ::close(fd);
    return nullptr;
  }
  g_fd = fd;
  g_restore[0].size = g_restore[1].size = 0;
  g_restoring.store(false);
  return std::unique_ptr<TerminalDevice>(new TerminalDevice(fd));
}

TerminalDevice::~TerminalDevice() {
  leave();
  ::close(fd_);
  ::close(g_wake[0]);
  ::close(g_wake[1]);
  g_wake[0] = g_wake[1] = -1;
  g_fd = -1;
}

int TerminalDevice::wake_fd() const { return g_wake[0]; }

int TerminalDevice::take_wakeups() {
  char buf[64];
  int why = 0;
  ssize_t n = 0;
  while ((n = ::read(g_wake[0], buf, sizeof buf)) > 0) {
    for (ssize_t i = 0; i < n; ++i)
      why |= buf[i] == 'c' ? kResumed : (buf[i] == 'z' ? kStopAsked : kResized);
  }
  return why;
}

void TerminalDevice::request_stop() { wake('z'); }

void TerminalDevice::stop_here() {
  if (!g_have_saved) return;
  ::tcsetattr(fd_, TCSADRAIN, &g_saved);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  struct sigaction mine {};
  ::sigaction(SIGTSTP, &dfl, &mine);
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &mine, nullptr);
  // The stop may not have happened (an orphaned process group ignores it): resume all the same.
  ::tcsetattr(fd_, TCSADRAIN, &g_raw);
  wake('c');
}

bool TerminalDevice::enter_raw() {
  if (::tcgetattr(fd_, &g_saved) != 0) return false;
  g_raw = g_saved;
  g_raw.c_iflag &= static_cast<tcflag_t>(
      ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF));
  g_raw.c_lflag &= static_cast<tcflag_t>(~(ECHO | ECHONL | ICANON | ISIG | IEXTEN));
  g_raw.c_cc[VMIN] = 1;
  g_raw.c_cc[VTIME] = 0;
  g_have_saved = 1;
  install_fatal_signal_handlers();
  set_fatal_signal_restore(restore_now);
  install(SIGWINCH, on_winch, SA_RESTART, &g_previous_winch);
  install(SIGTSTP, on_tstp, SA_RESTART, &g_previous_tstp);
  install(SIGCONT, on_cont, SA_RESTART, &g_previous_cont);
  if (::tcsetattr(fd_, TCSADRAIN, &g_raw) != 0) {
    leave();
    return false;
  }
  raw_ = true;
  return true;
}

void TerminalDevice::set_restore(std::string_view at_end, std::string_view on_signal) {
  if (hung_up_) return;
  at_end_.assign(at_end);
  if (g_restoring.load()) return;
  const int next = 1 - g_active.load();
  RestoreBuffer& b = g_restore[next];
  if (b.capacity < on_signal.size()) {
    b.capacity = std::max(on_signal.size(), 2 * b.capacity);
    b.data = std::make_unique<char[]>(b.capacity);
  }
  if (!on_signal.empty()) std::memcpy(b.data.get(), on_signal.data(), on_signal.size());
  b.size = on_signal.size();
  g_active.store(next);
}

void TerminalDevice::leave() {
  if (!g_have_saved) return;
  write_all(at_end_, 2000);
  ::tcsetattr(fd_, TCSADRAIN, &g_saved);
  set_fatal_signal_restore(nullptr);
  ::sigaction(SIGWINCH, &g_previous_winch, nullptr);
  ::sigaction(SIGTSTP, &g_previous_tstp, nullptr);
  ::sigaction(SIGCONT, &g_previous_cont, nullptr);
  g_have_saved = 0;
  raw_ = false;
}

void TerminalDevice::hang_up() {
  set_restore({}, {});  // both buffers: a handler may be reading the other one
  set_restore({}, {});
  hung_up_ = true;
  leave();
}

void TerminalDevice::size(int& cols, int& rows) const {
  winsize ws{};
  if (::ioctl(fd_, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col;
    rows = ws.ws_row;
  } else {
    cols = 80;
    rows = 25;
  }
}

bool TerminalDevice::write_all(std::string_view bytes, int timeout_ms) const {
  if (hung_up_) return bytes.empty();
  int waited = 0;
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno == EAGAIN && waited < timeout_ms) {
      pollfd p{fd_, POLLOUT, 0};
      ::poll(&p, 1, 20);
      waited += 20;
      continue;
    }
    return false;
  }
  return true;
}

}  // namespace pc::terminal
