// SPDX-License-Identifier: GPL-2.0-or-later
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
  bool kitty = false;     // answers CSI ? u, keeps a stack of keyboard flags
  bool answers = true;    // answers DA1 at all
  bool reset_all = true;  // OSC 104 without entries resets the whole palette (mlterm ignores it)
  bool utf8 = true;       // decodes UTF-8; else every byte is a Latin-1 character
  bool private_cursor_report = true;  // answers CSI ? 6 n (alacritty, foot, screen, tmux: no)
  bool sgr_readback = false;          // DECRQSS for SGR gives a 24-bit colour back (kitty)
  int da2 = 41;                       // DA2's first number (41 xterm, 1 kitty); -1: no answer
  std::string cursor_style = "";      // DECRQSS for the cursor's shape: "2" steady block
  int round_trip_ms = 0;              // every answer this late: a slow link
  bool linux_console = false;         // shows ESC ] P and ESC ] R as nothing; DA1 says VT102
  // Entries the user set before the program started: index, "rgb:rrrr/gggg/bbbb".
  std::vector<std::pair<int, std::string>> user_palette = {};
};

class PtyTerminal {
 public:
  PtyTerminal(int cols, int rows, const TerminalKind& kind, const std::vector<std::string>& argv,
              const std::string& cwd, const std::vector<std::string>& env = {});
  ~PtyTerminal();
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;

  // Reads and answers for up to timeout; stops early when pred holds.
  bool run_until(const std::function<bool(const PtyTerminal&)>& pred,
                 std::chrono::milliseconds timeout);
  // Waits for the program's end and for all it wrote; its wait status.
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  void send(const std::string& bytes);

  const std::string& output() const { return output_; }
  std::string row_text(int row) const;
  // The rows as a fresh emulator shows them after all the output so far, fed at once.
  std::vector<std::string> replayed_rows() const;
  // The pty's settings (the slave's, read through the master).
  termios settings() const;
  const termios& settings_at_start() const { return start_settings_; }
  pid_t pid() const { return pid_; }
  // Whether the program is stopped (SIGTSTP, Ctrl-Z), reading and answering meanwhile. What it
  // wrote before it stopped may still be on its way.
  bool wait_stopped(std::chrono::milliseconds timeout);
  void continue_program();

  // What the terminal holds besides the screen: the 16 palette entries as "rgb:rrrr/gggg/bbbb",
  // the private modes set (DECSET) and not reset, the depth of the kitty keyboard flags' stack,
  // whether the scroll region is the whole screen, whether the cursor is shown and its shape.
  struct State {
    std::array<std::string, 16> palette;
    std::vector<int> modes;
    int kitty_depth = 0;
    bool full_scroll_region = true;
    bool cursor_shown = true;
    int cursor_style = 0;
    bool operator==(const State&) const = default;
  };
  State state() const;
  const State& state_at_start() const { return start_state_; }
  // The colours of a cell as libvterm has them: "i N" for palette index N, "#rrggbb" for 24-bit,
  // "default" for the terminal's own.
  std::string cell_fg(int row, int col) const;
  std::string cell_bg(int row, int col) const;
  // Whether every answer has been sent (none waits for its round trip).
  bool replies_sent() const { return delayed_.empty(); }

 private:
  void answer(const std::string& chunk);
  // An answer, sent now or a round trip later.
  void reply(const std::string& bytes);
  void send_due_replies();

  int master_ = -1;
  pid_t shell_ = -1;  // the session leader, parent of the program as a shell would be
  pid_t pid_ = -1;
  int status_ = 0;
  bool exited_ = false;
  bool hung_up_ = false;  // the pty's other end is closed and all of its output read
  TerminalKind kind_;
  std::string output_;
  void feed_emulator(const std::string& bytes);
  void track(char kind, const std::string& body);

  std::string pending_;  // output not yet scanned for queries (nor shown in the emulator)
  std::array<std::string, 256> palette_;
  std::array<std::string, 256> default_palette_;
  std::vector<int> modes_;
  int kitty_depth_ = 0;
  bool full_scroll_region_ = true;
  bool cursor_shown_ = true;
  int cursor_style_ = 0;
  std::vector<std::pair<std::chrono::steady_clock::time_point, std::string>> delayed_;
  State start_state_;
  VTerm* vt_ = nullptr;
  int cols_, rows_;
  termios start_settings_{};
};

}  // namespace kelvra_test
