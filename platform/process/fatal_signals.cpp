// SPDX-License-Identifier: GPL-2.0-or-later
// platform/process/fatal_signals.cpp: the process's handlers for ending signals and the files they
// remove.
//
// A handler may touch nothing but static storage and async-signal-safe calls, so the restore
// routine and the covered paths live here, in this file's static storage (one set a process).
#include "platform/process/fatal_signals.h"

#include <limits.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace pc {
namespace {

// Signals whose default action ends the process and that come from outside: left alone when
// something else already decided about them.
constexpr int kEnding[] = {SIGHUP,    SIGINT,  SIGQUIT, SIGTERM, SIGUSR1,   SIGUSR2, SIGALRM,
                           SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSTKFLT, SIGXCPU};
// Signals of a fault in the process itself: always caught, since the terminal must come back
// whoever else was listening.
constexpr int kCrash[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS};

std::atomic<void (*)()> g_restore{nullptr};
// The cleanup: not begun, under way in one handler, done.
constexpr int kNotEnding = 0, kCleaning = 1, kCleaned = 2;
std::atomic<int> g_ending{kNotEnding};
// Threads inside a FatalSignalsHeld: a file and its registration are changing together there.
std::atomic<int> g_holding{0};
std::atomic<bool> g_installed[NSIG + 1];
alignas(16) char g_alt_stack[64 * 1024];

struct CoveredFile {
  static constexpr int kFree = 0, kChanging = 1, kCovered = 2;
  std::atomic<int> state{kFree};
  char path[PATH_MAX] = {};
};
CoveredFile g_covered[8];

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<void (*)()>::is_always_lock_free,
              "the handlers may only use lock-free atomics");

template <typename F>
void for_each_ending_signal(F f) {
  for (const int sig : kEnding) f(sig);
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) f(sig);
}

// Async-signal-safe: waits in steps of a millisecond, for a second at most, while busy() holds.
template <typename F>
void wait_while(F busy) {
  const timespec step{0, 1'000'000};
  for (int i = 0; i < 1000 && busy(); ++i) ::nanosleep(&step, nullptr);
}

void on_fatal(int sig) {
  const int saved_errno = errno;
  int expected = kNotEnding;
  if (g_ending.compare_exchange_strong(expected, kCleaning)) {
    // A signal taken on another thread than the one making or settling a file waits for it, so
    // that a file just created is covered by then (or one just renamed is no longer).
    wait_while([] { return g_holding.load(std::memory_order_acquire) > 0; });
    for (CoveredFile& file : g_covered) {
      if (file.state.load(std::memory_order_acquire) == CoveredFile::kCovered) ::unlink(file.path);
    }
    if (void (*restore)() = g_restore.load(std::memory_order_acquire)) restore();
    g_ending.store(kCleaned, std::memory_order_release);
  } else {
    // A second signal on another thread: the process ends only once the first one's cleanup is
    // done.
    wait_while([] { return g_ending.load(std::memory_order_acquire) != kCleaned; });
  }
  // SA_RESETHAND put the default action back: the signal, raised again, ends the process as it
  // would have (a core dump for a crash) once this handler returns.
  ::raise(sig);
  errno = saved_errno;
}

sigset_t ending_set() {
  sigset_t set;
  sigemptyset(&set);
  for_each_ending_signal([&](int sig) { sigaddset(&set, sig); });
  return set;
}

void catch_signal(int sig, bool only_if_default) {
  if (g_installed[sig].load()) return;
  struct sigaction now {};
  if (::sigaction(sig, nullptr, &now) != 0) return;
  const bool is_default = (now.sa_flags & SA_SIGINFO) == 0 && now.sa_handler == SIG_DFL;
  if (only_if_default && !is_default) return;
  struct sigaction sa {};
  sa.sa_handler = on_fatal;
  // The other ending signals wait while one handler runs, so the cleanup runs once, whole.
  sa.sa_mask = ending_set();
  for (const int crash : kCrash) sigaddset(&sa.sa_mask, crash);
  sa.sa_flags = SA_RESETHAND | SA_ONSTACK;
  if (::sigaction(sig, &sa, nullptr) == 0) g_installed[sig].store(true);
}

}  // namespace

void install_fatal_signal_handlers() {
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  // A crash from a stack overflow still finds a stack to restore the terminal on.
  static std::atomic<bool> have_alt_stack{false};
  if (!have_alt_stack.exchange(true)) {
    stack_t ss{};
    ss.ss_sp = g_alt_stack;
    ss.ss_size = sizeof g_alt_stack;
    ::sigaltstack(&ss, nullptr);
  }
  for (const int sig : kCrash) catch_signal(sig, false);
  for_each_ending_signal([](int sig) { catch_signal(sig, true); });
}

void set_fatal_signal_restore(void (*restore)()) {
  g_restore.store(restore, std::memory_order_release);
}

FatalSignalsHeld::FatalSignalsHeld() {
  // The crash signals too: sent from outside (kill -SEGV), they would end the process in the
  // middle as well. A real fault here ends it at once, handler or not.
  sigset_t set = ending_set();
  for (const int crash : kCrash) sigaddset(&set, crash);
  ::pthread_sigmask(SIG_BLOCK, &set, &previous_);
  g_holding.fetch_add(1, std::memory_order_acq_rel);
}

FatalSignalsHeld::~FatalSignalsHeld() {
  g_holding.fetch_sub(1, std::memory_order_acq_rel);
  ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

RemovedOnFatalSignal& RemovedOnFatalSignal::operator=(RemovedOnFatalSignal&& other) noexcept {
  if (this != &other) {
    release();
    slot_ = other.slot_;
    other.slot_ = -1;
  }
  return *this;
}

bool RemovedOnFatalSignal::cover(const std::string& path) {
  release();
  std::string full = path;
  if (full.empty()) return false;
  if (full[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return false;
    full = std::string(cwd) + "/" + full;
  }
  if (full.size() >= PATH_MAX) return false;
  for (int i = 0; i < static_cast<int>(std::size(g_covered)); ++i) {
    CoveredFile& file = g_covered[i];
    int expected = CoveredFile::kFree;
    if (!file.state.compare_exchange_strong(expected, CoveredFile::kChanging)) continue;
    std::memcpy(file.path, full.c_str(), full.size() + 1);
    file.state.store(CoveredFile::kCovered, std::memory_order_release);
    slot_ = i;
    return true;
  }
  return false;
}

void RemovedOnFatalSignal::release() {
  if (slot_ < 0) return;
  g_covered[slot_].state.store(CoveredFile::kFree, std::memory_order_release);
  slot_ = -1;
}

}  // namespace pc
