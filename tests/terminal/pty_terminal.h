// tests/terminal/pty_terminal.h: a program on a pseudo-terminal whose other end plays a terminal:
// it answers the queries the way the chosen terminal does, keeps everything the program sends,
// and shows it in a terminal emulator (libvterm).
#pragma once

#include <sys/types.h>
#include <termios.h>
#include <vterm.h>

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvra_test {

struct TerminalKind {
  bool palette = false;   // answers OSC 4 queries and takes OSC 4 sets (xterm)
  bool sync = false;      // DECRPM 2026 -> 2
  bool kitty = false;     // answers CSI ? u
  bool answers = true;    // answers DA1 at all
};

class PtyTerminal {
 public:
  PtyTerminal(int cols, int rows, const TerminalKind& kind, const std::vector<std::string>& argv,
              const std::string& cwd, const std::vector<std::string>& env = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Reads and answers for up to timeout; stops early when pred holds.
  bool run_until(const std::function<bool(const PtyTerminal&)>& pred, std::chrono::milliseconds timeout);
  // Waits for the program's end; its wait status.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  void send(const std::string& bytes);

  const std::string& output() const { return output_; }
  std::string row_text(int row) const;
  // The pty's settings (the slave's, read through the master).
  termios settings() const;
  const termios& settings_at_start() const { return start_settings_; }
  // Output byte count at each moment the program went quiet for a little while: frame sizes.
  pid_t pid() const { return pid_; }

 private:
  void answer(const std::string& chunk);

  int master_ = -1;
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
  TerminalKind kind_;
  std::string output_;
  std::string pending_;  // output not yet scanned for queries
  std::array<std::string, 256> palette_;
  VTerm* vt_ = nullptr;
  int cols_, rows_;
  termios start_settings_{};
};

}  // namespace kelvra_test
