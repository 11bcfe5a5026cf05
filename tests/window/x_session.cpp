// SPDX-License-Identifier: GPL-2.0-or-later
// tests/window/x_session.cpp: Xvfb started with -displayfd, programs forked onto it, Xlib for
// finding, reading and closing their windows, xdotool for their keys.
#include "tests/window/x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

namespace kelvra_window_test {
namespace {

using Clock = std::chrono::steady_clock;

// Xlib's default handler prints a protocol error and ends the process. With this one installed a
// failed request shows only in the return value of its call, so code such as wait_window() and
// shot() has to test those values.
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }  // a window gone between two calls

// Puts the letters the tests type beyond the US layout on spare keycodes from the start. Without
// them xdotool remaps a keycode at the moment it types, and a program can read the press before
// it has seen the new mapping.
void map_extra_letters(Display* display) {
  // The table is one flat array with per_code keysyms for each keycode, the first row belonging to
  // keycode `first`. A keycode is spare when its whole row is NoSymbol.
  int first = 0, last = 0;
  XDisplayKeycodes(display, &first, &last);
  int per_code = 0;
  KeySym* map =
      XGetKeyboardMapping(display, static_cast<KeyCode>(first), last - first + 1, &per_code);
  if (map == nullptr) return;
  int spare = 0;
  // Searched from the top down. 0 can stand for "none found" because X keycodes start at 8.
  for (int code = last; code >= first && spare == 0; --code) {
    bool empty = true;
    for (int i = 0; i < per_code; ++i)
      empty = empty && map[(code - first) * per_code + i] == NoSymbol;
    if (empty) spare = code;
  }
  XFree(map);
  if (spare == 0) return;
  // One keycode takes both letters: the first column is the plain key, the second the key with
  // Shift.
  KeySym letters[2] = {XK_adiaeresis, XK_Adiaeresis};
  XChangeKeyboardMapping(display, spare, 2, letters, 1);
  // Waits until the server has taken the new mapping, so a program started later sees it from its
  // first request.
  XSync(display, False);
}

void pause_briefly() { std::this_thread::sleep_for(Millis(20)); }

// The name goes into the command unquoted, so it must be a plain word.
bool have_program(const char* name) {
  return run_shell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

}  // namespace

// The environment variable wins over the directory compiled in, even when it is set but empty.
std::string bin_dir() {
  const char* b = std::getenv("KELVRA_BIN");
  return b != nullptr ? b : KELVRA_BIN_DIR;
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Gives -1 when the shell was ended by a signal or could not be started, which no exit status (0
// to 255) can be mistaken for.
int run_shell(const std::string& command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Inside single quotes the shell takes everything literally except the quote itself, so each quote
// closes the string, adds an escaped quote and opens it again: it's becomes 'it'\''s'.
std::string shell_quote(const std::string& s) {
  std::string out = "'";
  for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// The child inherits the write end of a pipe and Xvfb reports its display number through it; the
// parent reads the digits and connects. The returned object owns both the process and the
// connection, and the failure paths after the fork reap the child before returning null.
std::unique_ptr<XServer> XServer::start() {
  if (!have_program("Xvfb") || !have_program("xdotool")) return nullptr;
  int fds[2];
  if (::pipe(fds) != 0) return nullptr;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(null, 1);
    ::dup2(null, 2);
    // The pipe end stays open across exec, because pipe() does not mark it close-on-exec, so its
    // number is still valid inside Xvfb.
    const std::string fd = std::to_string(fds[1]);
    ::execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24", "-nolisten",
             "tcp", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[1]);
  if (pid < 0) {
    ::close(fds[0]);
    return nullptr;
  }
  // Xvfb writes the display number it took once it listens.
  std::string number;
  // The limit is for the whole wait. Each poll lasts at most 100 ms, so the limit is looked at
  // again even when nothing arrives.
  const auto give_up = Clock::now() + Millis(10000);
  while (Clock::now() < give_up) {
    pollfd p{fds[0], POLLIN, 0};
    if (::poll(&p, 1, 100) <= 0) continue;
    char c = 0;
    // End of file here means that Xvfb ended without reporting a number. It can be seen only
    // because the parent has closed its own copy of the write end.
    if (::read(fds[0], &c, 1) != 1) break;
    if (c == '\n') break;
    number += c;
  }
  ::close(fds[0]);
  // Reading "99" and a newline gives ":99". If the wait ran out before the first digit, number is
  // empty and no connection is tried.
  const std::string name = ":" + number;
  Display* display = number.empty() ? nullptr : XOpenDisplay(name.c_str());
  if (display == nullptr) {
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
    return nullptr;
  }
  // Xlib keeps one error handler for the whole process, so this applies to other connections too.
  XSetErrorHandler(ignore_x_errors);
  map_extra_letters(display);
  return std::make_unique<XServer>(pid, name, display);
}

// The connection is closed while the server still runs: closing it afterwards would be an I/O
// error, on which Xlib ends the process.
XServer::~XServer() {
  XCloseDisplay(display_);
  ::kill(pid_, SIGTERM);
  ::waitpid(pid_, nullptr, 0);
}

namespace {

// The path is quoted once for the shell that script starts, and that whole command again for the
// outer sh. With -e script passes on the program's exit status, and /dev/null takes the place of
// its log file. stdout_to is opened by sh after the change of directory, so a bare name lands in
// the program's own directory.
std::string program_command(const std::string& program, const std::string& stdout_to) {
  const std::string path = bin_dir() + "/" + program;
  // Through script, standard output is a terminal, as when the program is started from a shell.
  return stdout_to.empty() ? "exec script -q -e -c " + shell_quote("exec " + shell_quote(path)) +
                                 " /dev/null >/dev/null"
                           : "exec " + shell_quote(path) + " > " + shell_quote(stdout_to);
}

}  // namespace

// Leaves window_class empty, so wait_window() goes by _NET_WM_PID.
WindowProgram::WindowProgram(XServer& server, const std::string& program,
                             const std::string& stdout_to, const std::vector<std::string>& env)
    : WindowProgram(server, WindowCommand{program_command(program, stdout_to), env, ""}) {}

WindowProgram::WindowProgram(XServer& server, const WindowCommand& command)
    : server_(server), window_class_(command.window_class) {
  // mkdtemp replaces the X's in this array, so it must be writable and not a string literal.
  char pattern[] = "/tmp/kelvra-window-XXXXXX";
  dir_ = ::mkdtemp(pattern);
  pid_ = ::fork();
  if (pid_ == 0) {
    // The child leaves through _exit, so it does not run the test's exit handlers or flush its
    // buffers a second time. The codes 126 and 127 reach the test through status().
    if (::chdir(dir_.c_str()) != 0) ::_exit(126);
    ::setsid();
    ::setenv("DISPLAY", server.name().c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Set last, so the command's own variables override the ones above. putenv keeps the pointer
    // instead of copying, which holds here because the strings live until exec.
    for (const std::string& e : command.env) ::putenv(const_cast<char*>(e.c_str()));
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    // A relative name, created in dir_ since the chdir above.
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    ::execl("/bin/sh", "sh", "-c", command.command.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
}

// status() comes first, so a program that has already ended and been reaped is not signalled: its
// process number could belong to another process by then.
WindowProgram::~WindowProgram() {
  if (pid_ > 0 && !status()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  // The overload with an error code is used because a destructor must not throw.
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

// Polls the direct children of the root window and gives up early once the program has ended. A
// window already found is kept in window_ and returned again without a new match.
unsigned long WindowProgram::wait_window(Millis timeout) {
  Display* x = server_.x();
  const Atom pid_atom = XInternAtom(x, "_NET_WM_PID", False);
  const auto give_up = Clock::now() + timeout;
  while (Clock::now() < give_up && !status()) {
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) != 0) {
      for (unsigned i = 0; i < count && window_ == 0; ++i) {
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XWindowAttributes attributes{};
        XClassHint hint{};
        // Without a class, having _NET_WM_PID at all is enough. Its value is not compared with
        // pid_, which can be the process of sh or script instead of the program's.
        const bool ours =
            window_class_.empty()
                ? XGetWindowProperty(x, children[i], pid_atom, 0, 1, False, XA_CARDINAL, &type,
                                     &format, &items, &after, &data) == Success &&
                      data != nullptr && items == 1
                : XGetClassHint(x, children[i], &hint) != 0 && hint.res_class != nullptr &&
                      window_class_ == hint.res_class;
        if (hint.res_name != nullptr) XFree(hint.res_name);
        if (hint.res_class != nullptr) XFree(hint.res_class);
        // A window that exists but is not yet mapped is passed over and can match in a later
        // round.
        if (ours && XGetWindowAttributes(x, children[i], &attributes) != 0 &&
            attributes.map_state == IsViewable) {
          window_ = children[i];
        }
        if (data != nullptr) XFree(data);
      }
      if (children != nullptr) XFree(children);
    }
    if (window_ != 0) return window_;
    pause_briefly();
  }
  return 0;
}

// Forgets the old window, since wait_window() would otherwise return it. The old one must be gone
// or unmapped by then, or it may be found again.
unsigned long WindowProgram::wait_new_window(Millis timeout) {
  window_ = 0;
  return wait_window(timeout);
}

// Returns an image of width 0 when there is no window or its pixels cannot be read; wait_for()
// takes that as "not yet".
pc::RgbImage WindowProgram::shot() const {
  pc::RgbImage out;
  Display* x = server_.x();
  XWindowAttributes attributes{};
  XSync(x, False);
  if (window_ == 0 || XGetWindowAttributes(x, window_, &attributes) == 0) return out;
  XImage* image = XGetImage(x, window_, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return out;
  out.width = attributes.width;
  out.height = attributes.height;
  out.pixels.resize(static_cast<size_t>(out.width) * out.height * 3);
  const bool words =
      image->bits_per_pixel == 32 && image->byte_order == LSBFirst;  // read in place, fast
  for (int y = 0; y < out.height; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image->data + static_cast<ptrdiff_t>(y) *
                                                                          image->bytes_per_line);
    for (int px = 0; px < out.width; ++px) {
      const unsigned long v = words ? row[px] : XGetPixel(image, px, y);
      uint8_t* p = &out.pixels[(static_cast<size_t>(y) * out.width + px) * 3];
      // The shifts are fixed for masks of 0xff0000, 0xff00 and 0xff, so 0x123456 gives 0x12, 0x34,
      // 0x56.
      p[0] = static_cast<uint8_t>((v & image->red_mask) >> 16);
      p[1] = static_cast<uint8_t>((v & image->green_mask) >> 8);
      p[2] = static_cast<uint8_t>(v & image->blue_mask);
    }
  }
  XDestroyImage(image);
  return out;
}

// pred is called again for each new screenshot, and never with an empty one, so it may index
// pixels freely within the image's size.
bool WindowProgram::wait_for(const std::function<bool(const pc::RgbImage&)>& pred,
                             Millis timeout) const {
  const auto give_up = Clock::now() + timeout;
  while (Clock::now() < give_up) {
    const pc::RgbImage image = shot();
    if (image.width > 0 && pred(image)) return true;
    pause_briefly();
  }
  return false;
}

// The commands are pasted into a shell line as they are, so quoting is up to the caller. Text on
// stderr counts as a failure even with status 0, and `timeout` ends a hanging call after 10
// seconds with status 124.
std::string WindowProgram::xdotool(const std::string& commands) const {
  // xdotool reads the text it types in the locale's encoding: UTF-8, whatever the test was given.
  const std::string err = (dir_ / "xdotool-stderr.txt").string();
  const int status = run_shell("LC_ALL=C.UTF-8 DISPLAY=" + server_.name() +
                               " timeout 10 xdotool windowfocus --sync " + std::to_string(window_) +
                               " " + commands + " >/dev/null 2>" + shell_quote(err));
  const std::string complaint = read_file(err);
  if (status == 0 && complaint.empty()) return "";
  return "xdotool " + commands + ": status " + std::to_string(status) + ", " + complaint;
}

void WindowProgram::resize(int w, int h) const {
  // At the screen's corner: the pixels of a window partly off the screen cannot be read.
  XMoveResizeWindow(server_.x(), window_, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h));
  // This waits for the server only; the program may redraw later, so pixels are best checked
  // through wait_for().
  XSync(server_.x(), False);
}

// Sends the request and returns. The program decides what to do with it, so an expected exit is
// checked with wait_exit().
void WindowProgram::close() const {
  Display* x = server_.x();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  XSendEvent(x, window_, False, NoEventMask, &event);
  XSync(x, False);
}

std::string WindowProgram::title() const {
  char* name = nullptr;
  std::string out;
  if (window_ != 0 && XFetchName(server_.x(), window_, &name) != 0 && name != nullptr) {
    out = name;
    XFree(name);
  }
  return out;
}

bool WindowProgram::wait_title_ending(const std::string& tail, Millis timeout) const {
  const auto give_up = Clock::now() + timeout;
  while (Clock::now() < give_up) {
    const std::string t = title();
    // The length is compared first, because the subtraction is unsigned and would wrap for a title
    // shorter than the tail.
    if (t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0)
      return true;
    pause_briefly();
  }
  return false;
}

// Never blocks. The result is stored since a process can be reaped only once; later calls return
// the stored value. Death by a signal is reported as shells do: SIGKILL (9) gives 137.
std::optional<int> WindowProgram::status() {
  if (status_ || pid_ <= 0) return status_;
  int raw = 0;
  if (::waitpid(pid_, &raw, WNOHANG) == pid_) {
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
  }
  return status_;
}

// A program still running at the timeout is left alone; the destructor ends it.
int WindowProgram::wait_exit(Millis timeout) {
  const auto give_up = Clock::now() + timeout;
  while (Clock::now() < give_up) {
    if (const auto s = status()) return *s;
    pause_briefly();
  }
  return -1;
}

CoveringWindow::CoveringWindow(XServer& server, const WindowProgram& under, int x, int y, int w,
                               int h)
    : server_(server) {
  Display* d = server.x();
  int at_x = 0, at_y = 0;
  Window child = 0;
  // The new window is a child of the root, so the place is turned from the program window's
  // coordinates into the screen's.
  XTranslateCoordinates(d, under.window(), DefaultRootWindow(d), x, y, &at_x, &at_y, &child);
  window_ = XCreateSimpleWindow(d, DefaultRootWindow(d), at_x, at_y, static_cast<unsigned>(w),
                                static_cast<unsigned>(h), 0, BlackPixel(d, DefaultScreen(d)),
                                WhitePixel(d, DefaultScreen(d)));
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;  // placed as asked, by any window manager
  XChangeWindowAttributes(d, window_, CWOverrideRedirect, &attributes);
  XMapRaised(d, window_);
  XSync(d, False);
}

// The sync makes sure that the server has removed the window before the caller looks at what was
// under it.
CoveringWindow::~CoveringWindow() {
  XDestroyWindow(server_.x(), window_);
  XSync(server_.x(), False);
}

std::string compare_with_picture(const pc::RgbImage& window, const pc::RgbImage& picture,
                                 int first_row, int last_row) {
  if (window.width <= 0 || picture.width <= 0) return "no picture";
  if (last_row < 0) last_row = picture.height;
  // The 4:3 rectangle, worked out here on its own rather than with the host's arithmetic.
  int w = window.width, h = window.width * 3 / 4;
  if (h > window.height) {
    h = window.height;
    w = window.height * 4 / 3;
  }
  const int x0 = (window.width - w) / 2, y0 = (window.height - h) / 2;
  constexpr int kTolerance = 2;
  for (int y = 0; y < window.height; ++y) {
    for (int x = 0; x < window.width; ++x) {
      const uint8_t* got = window.at(x, y);
      // The pixels on both sides of the rectangle's edge are not judged, as rounding may put the
      // edge one off. With x0 = 100 and w = 800, columns 101-898 are compared, 0-98 and those from
      // 901 on must be black, and 99, 100, 899 and 900 are free.
      const bool inside = x >= x0 + 1 && x < x0 + w - 1 && y >= y0 + 1 && y < y0 + h - 1;
      if (!inside) {
        const bool border = x < x0 - 1 || x > x0 + w || y < y0 - 1 || y > y0 + h;
        if (border && (got[0] | got[1] | got[2]) != 0) {
          return "not black outside the 4:3 picture at " + std::to_string(x) + "," +
                 std::to_string(y);
        }
        continue;
      }
      // Maps pixel centre to pixel centre. For x = 500, x0 = 100, w = 800 and a picture 640 wide:
      // 400.5 * 640 / 800 - 0.5 = 319.9, so cx = 319.
      const double sx = (x - x0 + 0.5) * picture.width / w - 0.5;
      const double sy = (y - y0 + 0.5) * picture.height / h - 0.5;
      const int cx = static_cast<int>(sx), cy = static_cast<int>(sy);
      if (cy < first_row || cy + 1 >= last_row) continue;  // a row at the edge of the part compared
      for (int ch = 0; ch < 3; ++ch) {
        int lo = 255, hi = 0;
        // The 4x4 pixels around the place, cut off at the picture's edges; cx = 319 looks at
        // columns 318 to 321.
        for (int ny = std::max(0, cy - 1); ny <= std::min(picture.height - 1, cy + 2); ++ny) {
          for (int nx = std::max(0, cx - 1); nx <= std::min(picture.width - 1, cx + 2); ++nx) {
            lo = std::min<int>(lo, picture.at(nx, ny)[ch]);
            hi = std::max<int>(hi, picture.at(nx, ny)[ch]);
          }
        }
        // Judged per channel: a range of 40-80 accepts 38 to 82.
        if (got[ch] + kTolerance < lo || got[ch] > hi + kTolerance) {
          std::ostringstream why;
          why << "window pixel " << x << "," << y << " (picture " << cx << "," << cy << ") channel "
              << ch << " is " << int(got[ch]) << ", the picture has " << lo << "-" << hi
              << " there";
          return why.str();
        }
      }
    }
  }
  return "";
}

}  // namespace kelvra_window_test
