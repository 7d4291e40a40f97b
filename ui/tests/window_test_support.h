// ui/tests/window_test_support.h: driving the real program in a real window, for the window
// tests in ui/tests.
//
// - start_program starts $VX_PROGRAM with fresh settings, data and cache folders and no
//   desktop session to talk to; the ChildProcess it gives kills the program when it goes.
// - find_program_window / find_other_window find its windows by _NET_WM_PID; grab_window
//   reads a window's pixels (wait_for_image until they show something); row_spans and
//   column_spans find runs of a colour in them; window_title reads a window's UTF-8 title.
// - focus_window, send_keys, type_text, click_at go through xdotool; move_pointer,
//   press_button, xtest_click and xtest_keys send XTest events on the test's own connection,
//   for pointer paths and presses timed by the test. offer_clipboard serves a file on the
//   clipboard through xclip.
// - wait_until polls a condition until a deadline: progress, not speed, is what is tested;
//   open_display connects to the X server, waiting out a server that is starting over.
// Each window test gets an X server of its own through ui/tests/own_display.sh (see
// ui/CMakeLists.txt), so its input, focus and clipboard are its own while tests run side by side.
// Include gtest before this header: Xlib's macros (None, Bool) trip on gtest's own headers.
#pragma once
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vx::window_testing {

using Clock = std::chrono::steady_clock;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline bool near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

inline void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A folder of this test under VX_TEST_TMP (or /tmp), emptied.
inline std::filesystem::path fresh_test_dir(const std::string& name) {
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp") / name;
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Polls `done` every 100 ms until it holds or `seconds` have passed; true when it held.
inline bool wait_until(const std::function<bool()>& done, double seconds = 60) {
  auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  for (;;) {
    if (done()) return true;
    if (Clock::now() >= deadline) return false;
    pause_ms(100);
  }
}

// A connection to the test's X server, or null when none came within `seconds`. The server
// starts over when its last client leaves (a previous test of the same binary ending), and
// refuses connections for the moment that takes.
inline Display* open_display(double seconds = 10) {
  Display* d = nullptr;
  wait_until([&] { return (d = XOpenDisplay(nullptr)) != nullptr; }, seconds);
  return d;
}

// Runs a command to its end; its exit status, or -1 when it could not run.
inline int run_command(const std::vector<std::string>& argv) {
  pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  int status = 0;
  if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

// A child process, killed (SIGKILL) when this goes: a test that checks how it ends calls
// stop() itself. Exit statuses are the child's exit code, or -1 when a signal ended it.
struct ChildProcess {
  pid_t pid = -1;
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& o) noexcept : pid(std::exchange(o.pid, -1)), status_(std::exchange(o.status_, {})) {}
  ChildProcess& operator=(ChildProcess&& o) noexcept {
    if (this != &o) {
      kill_now();
      pid = std::exchange(o.pid, -1);
      status_ = std::exchange(o.status_, {});
    }
    return *this;
  }
  ~ChildProcess() { kill_now(); }

  // Reaps the child when it has ended, keeping its status for stop() and wait_for_exit().
  bool running() {
    if (pid <= 0 || status_) return false;
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) status_ = status;
    return r == 0;
  }
  // Its exit status once it has ended by itself, or none when it still runs after `seconds`.
  std::optional<int> wait_for_exit(double seconds) {
    if (!wait_until([&] { return !running(); }, seconds)) return std::nullopt;
    return exit_status();
  }
  // Sends SIGTERM and waits, without end when `seconds` is negative; when the time is up
  // it is killed instead and the result is -1.
  int stop(double seconds = -1) {
    if (!running()) return exit_status();
    kill(pid, SIGTERM);
    if (seconds < 0) {
      int status = 0;
      waitpid(pid, &status, 0);
      status_ = status;
      return exit_status();
    }
    if (auto status = wait_for_exit(seconds)) return *status;
    kill_now();
    return -1;
  }
  // SIGKILL and reap: for a program that would wait for an answer before closing.
  void kill_now() {
    if (running()) {
      kill(pid, SIGKILL);
      int status = 0;
      waitpid(pid, &status, 0);
      status_ = status;
    }
  }

 private:
  int exit_status() const {
    if (!status_) return -1;
    return WIFEXITED(*status_) ? WEXITSTATUS(*status_) : -1;
  }
  std::optional<int> status_;
};

// How start_program starts the program, beyond its fresh folders.
struct ProgramStart {
  std::vector<std::string> args;
  // Set ("NAME=value") or removed ("NAME") after the test's own variables.
  std::vector<std::string> env;
  // When not null: gets the reading end, non-blocking, of a pipe from the program's stderr.
  int* stderr_fd = nullptr;
};

// The program under test. Its settings, data and cache folders lie in `home`; it gets no
// session bus, accessibility bus or dconf, so GTK neither waits for them nor starts them.
inline ChildProcess start_program(const std::filesystem::path& home, const ProgramStart& how = {}) {
  const char* program = std::getenv("VX_PROGRAM");
  ChildProcess child;
  if (!program) return child;
  for (const char* sub : {"config", "data", "cache"}) std::filesystem::create_directories(home / sub);
  int fds[2] = {-1, -1};
  if (how.stderr_fd && pipe(fds) != 0) return child;
  child.pid = fork();
  if (child.pid == 0) {
    setenv("XDG_CONFIG_HOME", (home / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home / "cache").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
    setenv("NO_AT_BRIDGE", "1", 1);
    setenv("GSETTINGS_BACKEND", "memory", 1);
    setenv("GIO_USE_VFS", "local", 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the GL driver's and GTK's own allocations
    for (const auto& e : how.env) {
      size_t eq = e.find('=');
      if (eq == std::string::npos) unsetenv(e.c_str());
      else setenv(e.substr(0, eq).c_str(), e.c_str() + eq + 1, 1);
    }
    if (how.stderr_fd) {
      dup2(fds[1], 2);
      close(fds[0]);
      close(fds[1]);
    }
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& a : how.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  if (how.stderr_fd) {
    close(fds[1]);
    *how.stderr_fd = fds[0];
    fcntl(fds[0], F_SETFL, O_NONBLOCK);
  }
  return child;
}

// ---- Windows ----

// A window may go while the test walks the tree or reads it (a dialog closing, GTK's short-lived
// helper windows): the request then fails and its caller sees the failure, where Xlib's default
// handler would end the whole test. Other errors still go to that default.
inline XErrorHandler& default_x_error_handler() {
  static XErrorHandler handler = nullptr;
  return handler;
}
inline int tolerant_x_error(Display* d, XErrorEvent* e) {
  if (e->error_code == BadWindow || e->error_code == BadDrawable || e->error_code == BadMatch) return 0;
  return default_x_error_handler() ? default_x_error_handler()(d, e) : 0;
}
inline void tolerate_vanished_windows() {
  static const bool installed = [] {
    default_x_error_handler() = XSetErrorHandler(tolerant_x_error);
    return true;
  }();
  (void)installed;
}

inline std::optional<long> window_pid(Display* d, Window w) {
  Atom pid_atom = XInternAtom(d, "_NET_WM_PID", True);
  if (pid_atom == None) return std::nullopt;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::optional<long> pid;
  if (XGetWindowProperty(d, w, pid_atom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
          Success &&
      data && count == 1)
    pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
  if (data) XFree(data);
  return pid;
}

// Every mapped window of the process at least min_w x min_h, searched through the whole tree.
inline void program_windows(Display* d, Window root, pid_t pid, int min_w, int min_h, std::vector<Window>& out) {
  tolerate_vanished_windows();
  Window parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (window_pid(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &a) &&
        a.map_state == IsViewable && a.width >= min_w && a.height >= min_h)
      out.push_back(children[i]);
    else
      program_windows(d, children[i], pid, min_w, min_h, out);
  }
  if (children) XFree(children);
}

// The program's main window (at least 1000 x 600).
inline std::optional<Window> find_program_window(Display* d, pid_t pid) {
  std::vector<Window> found;
  program_windows(d, DefaultRootWindow(d), pid, 1000, 600, found);
  if (found.empty()) return std::nullopt;
  return found.front();
}

// Another mapped window of the program (a dialog), at least 200 x 150.
inline std::optional<Window> find_other_window(Display* d, pid_t pid, Window main) {
  std::vector<Window> found;
  program_windows(d, DefaultRootWindow(d), pid, 200, 150, found);
  for (Window w : found)
    if (w != main) return w;
  return std::nullopt;
}

// The window's pixels, read once.
struct WindowImage {
  XImage* img = nullptr;
  int width = 0, height = 0;
  WindowImage() = default;
  WindowImage(const WindowImage&) = delete;
  WindowImage& operator=(const WindowImage&) = delete;
  WindowImage(WindowImage&& o) noexcept : img(std::exchange(o.img, nullptr)), width(o.width), height(o.height) {}
  WindowImage& operator=(WindowImage&& o) noexcept {
    std::swap(img, o.img);
    std::swap(width, o.width);
    std::swap(height, o.height);
    return *this;
  }
  ~WindowImage() {
    if (img) XDestroyImage(img);
  }
  explicit operator bool() const { return img != nullptr; }
  Rgb pixel(int x, int y) const {
    unsigned long p = XGetPixel(img, x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
  }
  // The pixel nearest a point, black outside the window.
  Rgb at(double x, double y) const {
    int ix = int(std::lround(x)), iy = int(std::lround(y));
    if (ix < 0 || iy < 0 || ix >= width || iy >= height) return {};
    return pixel(ix, iy);
  }
  // How many pixels of the rectangle are within `tolerance` of the colour.
  size_t count(Rgb colour, int x0, int y0, int x1, int y1, int tolerance = 6) const {
    size_t n = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, height); ++y)
      for (int x = std::max(x0, 0); x < std::min(x1, width); ++x) n += near(pixel(x, y), colour, tolerance);
    return n;
  }
};

inline WindowImage grab_window(Display* d, Window w) {
  tolerate_vanished_windows();
  WindowImage out;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return out;
  out.img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  out.width = a.width;
  out.height = a.height;
  return out;
}

// Grabs the window until `ok` holds for its pixels; that picture, or none when `seconds` passed.
inline std::optional<WindowImage> wait_for_image(Display* d, Window w,
                                                 const std::function<bool(const WindowImage&)>& ok,
                                                 double seconds = 60) {
  std::optional<WindowImage> found;
  wait_until(
      [&] {
        WindowImage img = grab_window(d, w);
        if (!img || !ok(img)) return false;
        found = std::move(img);
        return true;
      },
      seconds);
  return found;
}

// A run of matching pixels along a row or column: [from, to).
struct Span {
  int from = 0, to = 0;
  int length() const { return to - from; }
  int middle() const { return (from + to) / 2; }
};

// The runs of at least min_length positions in [from, to) at which `match_at` holds, in order.
inline std::vector<Span> spans_where(int from, int to, const std::function<bool(int)>& match_at, int min_length) {
  std::vector<Span> spans;
  for (int i = from; i < to;) {
    if (!match_at(i)) {
      ++i;
      continue;
    }
    int start = i;
    while (i < to && match_at(i)) ++i;
    if (i - start >= min_length) spans.push_back({start, i});
  }
  return spans;
}

// The runs of at least min_length pixels for which `match` holds along row y, over [x0, x1),
// left to right.
inline std::vector<Span> row_spans(const WindowImage& img, int y, int x0, int x1,
                                   const std::function<bool(Rgb)>& match, int min_length = 1) {
  return spans_where(std::max(x0, 0), std::min(x1, img.width), [&](int x) { return match(img.pixel(x, y)); },
                     min_length);
}

// The same down column x, over [y0, y1), top to bottom.
inline std::vector<Span> column_spans(const WindowImage& img, int x, int y0, int y1,
                                      const std::function<bool(Rgb)>& match, int min_length = 1) {
  return spans_where(std::max(y0, 0), std::min(y1, img.height), [&](int y) { return match(img.pixel(x, y)); },
                     min_length);
}

// The window's title as UTF-8 (_NET_WM_NAME of type UTF8_STRING), or empty.
inline std::string window_title(Display* d, Window w) {
  tolerate_vanished_windows();
  Atom name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type = None;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, name, 0, 4096, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data && type == utf8)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return title;
}

// ---- Input, through xdotool ----

inline bool focus_window(Window w) {
  return run_command({"xdotool", "windowfocus", "--sync", std::to_string(w)}) == 0;
}
// Key names as xdotool takes them: "ctrl+s", "Return".
inline bool send_keys(const std::string& keys) {
  return run_command({"xdotool", "key", "--clearmodifiers", keys}) == 0;
}
inline bool type_text(const std::string& text) {
  return run_command({"xdotool", "type", "--delay", "15", text}) == 0;
}
// A left click at a point of the window (window coordinates). With hover_ms, the pointer
// rests there that long before the button goes down, and the button is held 150 ms, for
// controls that react to the pointer's being over them first.
inline bool click_at(Window w, int x, int y, int hover_ms = 0) {
  std::vector<std::string> move{"xdotool", "mousemove", "--window", std::to_string(w), std::to_string(x),
                                std::to_string(y)};
  if (hover_ms <= 0) {
    move.insert(move.end(), {"click", "1"});
    return run_command(move) == 0;
  }
  if (run_command(move) != 0) return false;
  pause_ms(hover_ms);
  if (run_command({"xdotool", "mousedown", "1"}) != 0) return false;
  pause_ms(150);
  return run_command({"xdotool", "mouseup", "1"}) == 0;
}

// ---- Input, through XTest on the test's own connection ----

inline bool has_xtest(Display* d) {
  int event_base, error_base, major, minor;
  return XTestQueryExtension(d, &event_base, &error_base, &major, &minor);
}
// Moves the pointer onto a point of the window (window coordinates, rounded).
inline void move_pointer(Display* d, Window w, double x, double y) {
  int wx = 0, wy = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, &wx, &wy, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), wx + int(std::lround(x)), wy + int(std::lround(y)), CurrentTime);
  XFlush(d);
}
inline void press_button(Display* d, bool down, unsigned int button = 1) {
  XTestFakeButtonEvent(d, button, down ? True : False, CurrentTime);
  XFlush(d);
}
// A left click: onto the point, hover_ms there, the button held hold_ms.
inline void xtest_click(Display* d, Window w, int x, int y, int hover_ms = 150, int hold_ms = 150) {
  move_pointer(d, w, x, y);
  pause_ms(hover_ms);
  press_button(d, true);
  pause_ms(hold_ms);
  press_button(d, false);
}
// Presses the keys in order, hold_ms apart, then lets them go in reverse: {XK_Control_L, XK_z}.
inline void xtest_keys(Display* d, std::initializer_list<KeySym> keys, int hold_ms = 60) {
  std::vector<KeyCode> codes;
  for (KeySym k : keys) codes.push_back(XKeysymToKeycode(d, k));
  for (KeyCode c : codes) {
    XTestFakeKeyEvent(d, c, True, CurrentTime);
    XFlush(d);
    pause_ms(hold_ms);
  }
  for (auto c = codes.rbegin(); c != codes.rend(); ++c) XTestFakeKeyEvent(d, *c, False, CurrentTime);
  XFlush(d);
}

// Serves the file on the clipboard as `mime_type` while the returned process runs.
inline ChildProcess offer_clipboard(const std::filesystem::path& file, const std::string& mime_type) {
  ChildProcess child;
  child.pid = fork();
  if (child.pid == 0) {
    if (FILE* quiet = std::freopen("/dev/null", "w", stdout)) (void)quiet;  // its progress lines
    if (FILE* quiet = std::freopen("/dev/null", "w", stderr)) (void)quiet;
    execlp("xclip", "xclip", "-quiet", "-selection", "clipboard", "-t", mime_type.c_str(), "-i", file.c_str(),
           static_cast<char*>(nullptr));
    _exit(127);
  }
  return child;
}

}  // namespace vx::window_testing
