// tests/terminal/pty_terminal.cpp: forkpty, the answers of a few terminals, libvterm.
#include "tests/terminal/pty_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace kelvra_test {

PtyTerminal::PtyTerminal(int cols, int rows, const TerminalKind& kind, const std::vector<std::string>& argv,
                         const std::string& cwd, const std::vector<std::string>& env)
    : kind_(kind), cols_(cols), rows_(rows) {
  for (int i = 0; i < 256; ++i) palette_[i] = "rgb:0000/0000/0000";
  palette_[13] = "rgb:cdcd/0000/cdcd";
  winsize ws{};
  ws.ws_col = static_cast<unsigned short>(cols);
  ws.ws_row = static_cast<unsigned short>(rows);
  pid_ = ::forkpty(&master_, nullptr, nullptr, &ws);
  if (pid_ == 0) {
    if (::chdir(cwd.c_str()) != 0) ::_exit(126);
    ::unsetenv("DISPLAY");  // no window: the program is to take the terminal
    ::unsetenv("WAYLAND_DISPLAY");
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  ::tcgetattr(master_, &start_settings_);
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
  vt_ = vterm_new(rows, cols);
  vterm_set_utf8(vt_, 1);
  vterm_screen_reset(vterm_obtain_screen(vt_), 1);
}

PtyTerminal::~PtyTerminal() {
  if (!exited_ && pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) ::close(master_);
  if (vt_) vterm_free(vt_);
}

void PtyTerminal::send(const std::string& bytes) {
  size_t at = 0;
  while (at < bytes.size()) {
    const ssize_t n = ::write(master_, bytes.data() + at, bytes.size() - at);
    if (n > 0) at += static_cast<size_t>(n);
    else ::poll(nullptr, 0, 5);
  }
}

// Answers what the program asks, as the terminal kind would.
void PtyTerminal::answer(const std::string& chunk) {
  pending_ += chunk;
  size_t done = 0;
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
    if (kind == ']' || kind == 'P') {
      end = pending_.find("\x1b\\", esc);
      if (end == std::string::npos) {
        done = esc;
        break;
      }
      body = pending_.substr(esc + 2, end - esc - 2);
      end += 2;
    } else if (kind == '[') {
      size_t i = esc + 2;
      while (i < pending_.size() && !(pending_[i] >= 0x40 && pending_[i] <= 0x7e)) ++i;
      if (i >= pending_.size()) {
        done = esc;
        break;
      }
      body = pending_.substr(esc + 2, i - esc - 1);
      end = i + 1;
    } else {
      done = esc + 2;
      continue;
    }
    done = end;
    if (!kind_.answers) continue;
    if (kind == ']' && kind_.palette && body.rfind("4;", 0) == 0) {
      // "4;i;?" asks, "4;i;colour;j;colour" sets.
      std::string rest = body.substr(2) + ";";
      size_t p = 0;
      while (p < rest.size()) {
        const size_t s1 = rest.find(';', p);
        const int index = std::atoi(rest.substr(p, s1 - p).c_str()) & 255;
        const size_t s2 = rest.find(';', s1 + 1);
        const std::string colour = rest.substr(s1 + 1, s2 - s1 - 1);
        if (colour == "?") send("\x1b]4;" + std::to_string(index) + ";" + palette_[index] + "\x1b\\");
        else if (colour.rfind("rgb:", 0) == 0) {
          // Kept as the two-digit form widens: rr -> rrrr.
          std::string wide = "rgb:";
          size_t q = 4;
          while (q < colour.size()) {
            const size_t slash = colour.find('/', q);
            const std::string part = colour.substr(q, slash == std::string::npos ? std::string::npos : slash - q);
            wide += (q > 4 ? "/" : "") + (part.size() == 2 ? part + part : part);
            if (slash == std::string::npos) break;
            q = slash + 1;
          }
          palette_[index] = wide;
        }
        p = s2 + 1;
      }
    } else if (kind == '[' && body == "c") {
      send("\x1b[?62;22c");
    } else if (kind == '[' && body == "?2026$p" && kind_.sync) {
      send("\x1b[?2026;2$y");
    } else if (kind == '[' && body == "?u" && kind_.kitty) {
      send("\x1b[?0u");
    }
  }
  pending_.erase(0, done);
}

bool PtyTerminal::run_until(const std::function<bool(const PtyTerminal&)>& pred, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (pred(*this)) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now > end) return false;
    pollfd p{master_, POLLIN, 0};
    ::poll(&p, 1, 20);
    char buf[65536];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n > 0) {
      const std::string chunk(buf, static_cast<size_t>(n));
      output_ += chunk;
      vterm_input_write(vt_, chunk.data(), chunk.size());
      answer(chunk);
    } else if (n == 0 || (n < 0 && errno == EIO)) {
      if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
      if (exited_) return pred(*this);
    }
    if (!exited_ && ::waitpid(pid_, &status_, WNOHANG) == pid_) exited_ = true;
  }
}

std::optional<int> PtyTerminal::wait_exit(std::chrono::milliseconds timeout) {
  run_until([](const PtyTerminal& t) { return t.exited_; }, timeout);
  // What was still on its way.
  run_until([](const PtyTerminal&) { return false; }, std::chrono::milliseconds(60));
  if (!exited_) return std::nullopt;
  return status_;
}

std::string PtyTerminal::row_text(int row) const {
  std::string s;
  VTermScreen* screen = vterm_obtain_screen(vt_);
  for (int c = 0; c < cols_; ++c) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen, VTermPos{row, c}, &cell);
    const uint32_t ch = cell.chars[0] == 0 ? ' ' : cell.chars[0];
    if (ch < 0x80) s += static_cast<char>(ch);
    else s += '?';
  }
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

termios PtyTerminal::settings() const {
  termios t{};
  ::tcgetattr(master_, &t);
  return t;
}

}  // namespace kelvra_test
