// SPDX-License-Identifier: GPL-2.0-or-later
// tests/terminal/pty_terminal.cpp: forkpty, the answers of a few terminals, libvterm.
#include "tests/terminal/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace kelvra_test {

// Runs a program on a pseudo-terminal and plays the terminal at its other end. The constructor
// forks a session leader that starts the program as its foreground job, and notes the terminal's
// state before any output is read. Output is then taken in only by run_until, which wait_exit and
// wait_stopped also go through: it reads a chunk, keeps it in output_, and answer() scans it,
// updates the tracked state, feeds the emulator and replies. A test must therefore keep calling
// one of these for the screen, the state and late answers to move on.
PtyTerminal::PtyTerminal(int cols, int rows, const TerminalKind& kind,
                         const std::vector<std::string>& argv, const std::string& cwd,
                         const std::vector<std::string>& env)
    : kind_(kind), cols_(cols), rows_(rows) {
  // A default palette of distinct colours, so that a reset to it shows.
  for (int i = 0; i < 256; ++i) {
    char colour[32];
    // Entry 2, for example, becomes rgb:2222/0e0e/0606; the masks keep each part to four hex
    // digits.
    std::snprintf(colour, sizeof colour, "rgb:%04x/%04x/%04x", (i * 0x1111) & 0xFFFF,
                  (i * 0x0707) & 0xFFFF, (i * 0x0303) & 0xFFFF);
    default_palette_[i] = colour;
  }
  default_palette_[13] = "rgb:cdcd/0000/cdcd";
  palette_ = default_palette_;
  // Only palette_ takes the user's colours, so a program that resets an entry brings back the
  // default and not what the user had, which shows as a difference from the starting state.
  for (const auto& [index, colour] : kind.user_palette) palette_[index & 255] = colour;
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  int pid_pipe[2];
  if (::pipe(pid_pipe) != 0) return;
  shell_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (shell_ == 0) {
    // As a job-control shell runs a job: in a process group of its own, in the foreground, with
    // its parent in the session, so that a stop (SIGTSTP, Ctrl-Z) stops it. The parent passes
    // its end on as its own.
    ::close(pid_pipe[0]);
    const pid_t job = ::fork();
    if (job == 0) {
      ::setpgid(0, 0);
      ::signal(SIGTTOU, SIG_IGN);
      ::tcsetpgrp(0, ::getpid());
      ::signal(SIGTTOU, SIG_DFL);
      // _exit leaves without running the exit handlers copied from the test process; 126 tells a
      // bad cwd from 127, a failed execv.
      if (::chdir(cwd.c_str()) != 0) ::_exit(126);
      ::unsetenv("DISPLAY");  // no window: the program is to take the terminal
      ::unsetenv("WAYLAND_DISPLAY");
      // putenv keeps the pointer itself; the strings stay alive here until execv replaces the
      // process.
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      std::vector<char*> args;
      for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
      // execv needs the closing null, and takes args[0] as a path without searching PATH.
      args.push_back(nullptr);
      ::execv(args[0], args.data());
      ::_exit(127);
    }
    ::setpgid(job, job);
    // forkpty gave the test process only the shell's pid, so the job's own comes back through the
    // pipe.
    const ssize_t ignored = ::write(pid_pipe[1], &job, sizeof job);
    (void)ignored;
    int status = 0;
    // WUNTRACED makes waitpid return for a stop too; the loop then waits again, and ends only when
    // the job has exited or been killed.
    while (::waitpid(job, &status, WUNTRACED) == job && WIFSTOPPED(status)) {
    }
    // Dying of the same signal gives the shell the job's wait status, which is the one wait_exit
    // hands out.
    if (WIFSIGNALED(status)) {
      ::signal(WTERMSIG(status), SIG_DFL);
      ::raise(WTERMSIG(status));
    }
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 127);
  }
  ::close(pid_pipe[1]);
  // Blocks until the shell has written the pid. Our copy of the write end is closed first, so a
  // shell that died early gives end of file, and -1, instead of a hang.
  if (::read(pid_pipe[0], &pid_, sizeof pid_) != sizeof pid_) pid_ = -1;
  ::close(pid_pipe[0]);
  ::tcgetattr(master_, &start_settings_);
  if (!kind.cursor_style.empty()) cursor_style_ = std::atoi(kind.cursor_style.c_str());
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, kind.utf8 ? 1 : 0);
  vterm_screen_reset(vterm_obtain_screen(vt_), 1);
  // Taken after the user's palette and the cursor style are in place, so that both count as the
  // starting state.
  start_state_ = state();
}

PtyTerminal::~PtyTerminal() {
  if (!exited_ && shell_ > 0) {
    // Killing the job is enough to end the shell, whose waitpid then returns; the wait below reaps
    // the shell.
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    ::waitpid(shell_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (vt_) vterm_free(vt_);
}

void PtyTerminal::send(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    // The master is non-blocking, so a write may take only part of the bytes, or none; the next
    // one goes on from at.
    const ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
    if (n > 0)
      at += static_cast<size_t>(n);
    else
      ::poll(nullptr, 0, 5);
  }
}

void PtyTerminal::reply(const std::string& bytes) {
  if (kind_.round_trip_ms <= 0) {
    send(bytes);
    return;
  }
  // Sent by send_due_replies, which only run_until calls.
  delayed_.emplace_back(
      std::chrono::steady_clock::now() + std::chrono::milliseconds(kind_.round_trip_ms), bytes);
}

void PtyTerminal::send_due_replies() {
  const auto now = std::chrono::steady_clock::now();
  // Every answer is delayed by the same time, so the queue is in order of due time and its front
  // is the earliest.
  while (!delayed_.empty() && delayed_.front().first <= now) {
    send(delayed_.front().second);
    delayed_.erase(delayed_.begin());
  }
}

void PtyTerminal::feed_emulator(const std::string& bytes) {
  if (!bytes.empty()) vterm_input_write(vt_, bytes.data(), bytes.size());
}

// Answers what the program asks, as the terminal kind would; the emulator has seen everything up
// to a cursor position query when it is answered, so that the report is where the query stood.
void PtyTerminal::answer(const std::string& chunk) {
  // Two marks run over pending_: done is the end of what has been scanned, shown the end of what
  // the emulator has been given. A sequence cut off by the end of a chunk stays in pending_ until
  // the rest arrives.
  pending_ += chunk;
  size_t done = 0, shown = 0;
  const auto show_to = [&](size_t end) {
    feed_emulator(pending_.substr(shown, end - shown));
    shown = end;
  };
  for (;;) {
    const size_t esc = pending_.find('\x1b', done);
    if (esc == std::string::npos) {
      done = pending_.size();
      break;
    }
    if (esc + 1 >= pending_.size()) {
      done = esc;
      break;
    }
    const char kind = pending_[esc + 1];
    size_t end = std::string::npos;
    std::string body;
    if (kind_.linux_console && kind == ']') {
      // The console's palette sequences, ESC ] P n rrggbb and ESC ] R, shown as nothing (the
      // emulator would take them for the start of a string).
      const size_t length = esc + 2 < pending_.size() && pending_[esc + 2] == 'R' ? 3 : 10;
      if (esc + length > pending_.size()) {
        done = esc;
        break;
      }
      show_to(esc);
      // Moving shown along with done is what keeps these bytes from the emulator.
      shown = done = esc + length;
      continue;
    }
    if (kind == ']' || kind == 'P') {
      end = pending_.find("\x1b\\", esc);
      if (end == std::string::npos) {
        done = esc;
        break;
      }
      // The string without its introducer and without the closing ESC \, which end then steps
      // over.
      body = pending_.substr(esc + 2, end - esc - 2);
      end += 2;
    } else if (kind == '[') {
      size_t i = esc + 2;
      while (i < pending_.size() && !(pending_[i] >= 0x40 && pending_[i] <= 0x7e)) ++i;
      if (i >= pending_.size()) {
        done = esc;
        break;
      }
      // Unlike the strings above, the body keeps its final byte: ESC [ 6 n gives "6n".
      body = pending_.substr(esc + 2, i - esc - 1);
      end = i + 1;
    } else {
      // Other escapes need no answer; the scan passes two bytes, and the emulator still gets them
      // with the next show_to.
      done = esc + 2;
      continue;
    }
    done = end;
    // Comes before the check for answers, so modes are followed even for a terminal that stays
    // silent.
    track(kind, body);
    if (!kind_.answers) continue;
    if (kind == '[' && (body == "6n" || (body == "?6n" && kind_.private_cursor_report))) {
      // The emulator must catch up first, or the report would give an older position. Its
      // positions count from 0 and the report's from 1: row 4, column 9 is sent as 5;10.
      show_to(end);
      VTermPos p{};
      vterm_state_get_cursorpos(vterm_obtain_state(vt_), &p);
      reply(std::string(body[0] == '?' ? "\x1b[?" : "\x1b[") + std::to_string(p.row + 1) + ";" +
            std::to_string(p.col + 1) + "R");
    } else if (kind == ']' && kind_.palette && body.rfind("104", 0) == 0) {
      if (body == "104") {
        if (kind_.reset_all) palette_ = default_palette_;
      } else {
        // For "104;3;7" this is ";3;7": p stands on each semicolon in turn, and entries 3 and 7 go
        // back to their defaults.
        std::string rest = body.substr(3);
        for (size_t p = 0; p < rest.size();) {
          const size_t next = rest.find(';', p + 1);
          palette_[std::atoi(rest.substr(p + 1, next - p - 1).c_str()) & 255] =
              default_palette_[std::atoi(rest.substr(p + 1, next - p - 1).c_str()) & 255];
          p = next == std::string::npos ? rest.size() : next;
        }
      }
    } else if (kind == ']' && kind_.palette && body.rfind("4;", 0) == 0) {
      // "4;i;?" asks, "4;i;colour;j;colour" sets.
      std::string rest = body.substr(2) + ";";
      // Each round takes one pair of index and colour; the semicolon added above gives the last
      // colour an end like the others. "4;1;?;2;?" is answered twice, for 1 and for 2.
      size_t p = 0;
      while (p < rest.size()) {
        const size_t s1 = rest.find(';', p);
        const int index = std::atoi(rest.substr(p, s1 - p).c_str()) & 255;
        const size_t s2 = rest.find(';', s1 + 1);
        const std::string colour = rest.substr(s1 + 1, s2 - s1 - 1);
        if (colour == "?")
          reply("\x1b]4;" + std::to_string(index) + ";" + palette_[index] + "\x1b\\");
        else if (colour.rfind("rgb:", 0) == 0) {
          // Kept as the two-digit form widens: rr -> rrrr.
          std::string wide = "rgb:";
          size_t q = 4;
          while (q < colour.size()) {
            const size_t slash = colour.find('/', q);
            const std::string part =
                colour.substr(q, slash == std::string::npos ? std::string::npos : slash - q);
            // rgb:ab/cd/ef is stored as rgb:abab/cdcd/efef, while four-digit parts stay as they
            // are, so both spellings of a colour compare equal in State.
            wide += (q > 4 ? "/" : "") + (part.size() == 2 ? part + part : part);
            if (slash == std::string::npos) break;
            q = slash + 1;
          }
          palette_[index] = wide;
        }
        p = s2 + 1;
      }
    } else if (kind == '[' && body == "c") {
      reply(kind_.linux_console ? "\x1b[?6c" : "\x1b[?62;22c");
    } else if (kind == '[' && body == ">c" && kind_.da2 >= 0) {
      reply("\x1b[>" + std::to_string(kind_.da2) + ";100;0c");
    } else if (kind == 'P' && body == "$qm" && kind_.sgr_readback) {
      // A fixed reply, whatever attributes are in force in the emulator.
      reply("\x1bP1$r0;48:2:1:2:3m\x1b\\");
    } else if (kind == 'P' && body == "$q q" && !kind_.cursor_style.empty()) {
      reply("\x1bP1$r" + kind_.cursor_style + " q\x1b\\");
    } else if (kind == '[' && body == "?2026$p" && kind_.sync) {
      reply("\x1b[?2026;2$y");
    } else if (kind == '[' && body == "?u" && kind_.kitty) {
      reply("\x1b[?0u");
    }
  }
  // Plain text and sequences that needed no early showing reach the emulator here; only an
  // unfinished sequence is left in pending_.
  show_to(done);
  pending_.erase(0, done);
}

// The modes, keyboard flags and scroll region a sequence changes.
void PtyTerminal::track(char kind, const std::string& body) {
  if (kind != '[' || body.empty()) return;
  const char final_byte = body.back();
  if (body[0] == '?' && (final_byte == 'h' || final_byte == 'l')) {
    // "?1000;1006h" becomes "1000;1006;", so that every number ends in a semicolon.
    const std::string list = body.substr(1, body.size() - 2) + ";";
    for (size_t p = 0; p < list.size();) {
      const size_t semi = list.find(';', p);
      const int mode = std::atoi(list.substr(p, semi - p).c_str());
      p = semi + 1;
      if (mode == 25) {
        cursor_shown_ = final_byte == 'h';
        continue;
      }
      // Removed before it is added, so a mode set twice is listed once and a single reset clears
      // it.
      std::erase(modes_, mode);
      if (final_byte == 'h') modes_.push_back(mode);
    }
  } else if (body[0] == '>' && final_byte == 'u' && kind_.kitty) {
    ++kitty_depth_;
  } else if (body[0] == '<' && final_byte == 'u' && kind_.kitty) {
    kitty_depth_ = std::max(0, kitty_depth_ - 1);
  } else if (final_byte == 'r' && body[0] >= '0' && body[0] <= ';') {
    // On 24 rows "1;24r" is the whole screen and "2;10r" is not.
    full_scroll_region_ = body == "r" || body == "1;" + std::to_string(rows_) + "r";
  } else if (final_byte == 'r' && body == "r") {
    full_scroll_region_ = true;
  } else if (final_byte == 'q' && body.size() >= 2 && body[body.size() - 2] == ' ') {
    // atoi stops at the space: "2 q" gives 2, and a bare " q" gives 0.
    cursor_style_ = std::atoi(body.c_str());
  }
}

PtyTerminal::State PtyTerminal::state() const {
  State s;
  for (int i = 0; i < 16; ++i) s.palette[i] = palette_[i];
  s.modes = modes_;
  // Sorted, so that two states with the same modes are equal whatever order they were set in.
  std::sort(s.modes.begin(), s.modes.end());
  s.kitty_depth = kitty_depth_;
  s.full_scroll_region = full_scroll_region_;
  s.cursor_shown = cursor_shown_;
  s.cursor_style = cursor_style_;
  return s;
}

namespace {

std::string describe_colour(const VTermColor& c) {
  char text[16];
  // Asked first, because a default colour also carries an indexed or RGB value, which would
  // otherwise be printed.
  if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return "default";
  if (VTERM_COLOR_IS_INDEXED(&c))
    std::snprintf(text, sizeof text, "i %d", c.indexed.idx);
  else
    std::snprintf(text, sizeof text, "#%02x%02x%02x", c.rgb.red, c.rgb.green, c.rgb.blue);
  return text;
}

}  // namespace

// Row and column count from 0, as in libvterm.
std::string PtyTerminal::cell_fg(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row, col}, &cell);
  return describe_colour(cell.fg);
}

std::string PtyTerminal::cell_bg(int row, int col) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row, col}, &cell);
  return describe_colour(cell.bg);
}

// The job's state letter in /proc: T when stopped.
bool PtyTerminal::wait_stopped(std::chrono::milliseconds timeout) {
  const std::string path = "/proc/" + std::to_string(pid_) + "/stat";
  const bool stopped = run_until(
      [&path](const PtyTerminal&) {
        std::FILE* f = std::fopen(path.c_str(), "r");
        if (!f) return false;
        char line[512] = {};
        const size_t n = std::fread(line, 1, sizeof line - 1, f);
        std::fclose(f);
        // The program's name stands in parentheses and may itself hold a ')', so the state letter
        // is looked for after the last one.
        const char* close = std::strrchr(line, ')');
        return n > 0 && close && close[1] == ' ' && close[2] == 'T';
      },
      timeout);
  return stopped;
}

// The shell did not stop with the job, as its loop just went on waiting, so the signal to the job
// is all that is needed.
void PtyTerminal::continue_program() { ::kill(pid_, SIGCONT); }

bool PtyTerminal::run_until(const std::function<bool(const PtyTerminal&)>& pred,
                            std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Tested before any reading, so a condition that already holds returns at once, even with a
    // zero timeout.
    if (pred(*this)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now > end) return false;
    send_due_replies();
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, delayed_.empty() ? 20 : 5);
    char buf[65536];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      const std::string chunk(buf, static_cast<size_t>(n));
      output_ += chunk;
      answer(chunk);
    } else if (n == 0 || (n < 0 && errno == EIO)) {
      // On Linux, reading the master fails with EIO once the other end is closed and its output
      // has been read.
      hung_up_ = true;
      if (!exited_ && ::waitpid(shell_, &status_, WNOHANG) == shell_) exited_ = true;
      // Nothing more can come, so pred has its last say without waiting out the timeout.
      if (exited_) return pred(*this);
    }
    if (!exited_ && ::waitpid(shell_, &status_, WNOHANG) == shell_) exited_ = true;
  }
}

std::optional<int> PtyTerminal::wait_exit(std::chrono::milliseconds timeout) {
  // The end of the output too: the pty hangs up once every byte written to it has been read.
  run_until([](const PtyTerminal& t) { return t.exited_ && t.hung_up_; }, timeout);
  // A program that ended in time gives its status even if the hang-up was not seen; the value is
  // the raw wait status, to be read with WIFEXITED and the like.
  if (!exited_) return std::nullopt;
  return status_;
}

std::string PtyTerminal::row_text(int row) const {
  std::string s;
  VTermScreen* screen = vterm_obtain_screen(vt_);
  for (int c = 0; c < cols_; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, c}, &cell);
    // An empty cell holds 0 and counts as a space; anything outside ASCII becomes '?', so each
    // cell gives one byte.
    const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    if (ch < 0x80)
      s += static_cast<char>(ch);
    else
      s += '?';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::vector<std::string> PtyTerminal::replayed_rows() const {
  VTerm* vt = vterm_new(rows_, cols_);
  vterm_set_utf8(vt, kind_.utf8 ? 1 : 0);
  VTermScreen* screen = vterm_obtain_screen(vt);
  vterm_screen_reset(screen, 1);
  // All the output in one piece, so a difference from the live screen points to how the chunks
  // were split or handled. These rows keep their trailing spaces, unlike row_text.
  vterm_input_write(vt, output_.data(), output_.size());
  std::vector<std::string> rows;
  for (int r = 0; r < rows_; ++r) {
    std::string s;
    for (int c = 0; c < cols_; ++c) {
      VTermScreenCell cell{};
      vterm_screen_get_cell(screen, VTermPos{r, c}, &cell);
      const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
      s += ch < 0x80 ? static_cast<char>(ch) : '?';
    }
    rows.push_back(s);
  }
  vterm_free(vt);
  return rows;
}

termios PtyTerminal::settings() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

}  // namespace kelvra_test
