// ui/tests/window_test_support.h: driving the real program in a real window, for the tests in
// ui/tests (run under Xvfb: `xvfb-run -a -s '-screen 0 1600x1000x24'`).
//
// - RunningProgram starts $VX_PROGRAM with a fresh settings folder (XDG_CONFIG_HOME) and no
//   desktop session to talk to, and ends it when it goes.
// - find_program_window / find_other_window find its windows by _NET_WM_PID; grab_window
//   reads a window's pixels; window_title reads its UTF-8 title.
// - focus_window, send_keys, type_text, click_at go through xdotool (XTEST), so the program
//   sees real input; offer_clipboard serves a file on the clipboard through xclip.
// - wait_until polls a condition until a deadline: progress, not speed, is what is tested.
// ctest runs every test on one X display: a test that sends input or uses the clipboard takes
// the RESOURCE_LOCK "x11_input" in ui/CMakeLists.txt, so that no other moves the focus.
// Include gtest before this header: Xlib's macros (None, Bool) trip on gtest's own headers.
#pragma once
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace vx::window_testing {

using Clock = std::chrono::steady_clock;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

inline bool near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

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
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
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

// A child process, ended (SIGTERM, then waited for) when this goes.
struct ChildProcess {
  pid_t pid = -1;
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ChildProcess(ChildProcess&& o) noexcept : pid(std::exchange(o.pid, -1)) {}
  ~ChildProcess() { stop(); }
  bool running() const {
    int status = 0;
    return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
  }
  // Sends SIGTERM and waits; the exit status, or -1 when it did not exit normally.
  int stop() {
    if (pid <= 0) return -1;
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
    pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
};

// The program under test. Its settings, data and cache folders lie in `home`; it gets no
// session bus, accessibility bus or dconf, so GTK neither waits for them nor starts them.
inline ChildProcess start_program(const std::filesystem::path& home, const std::vector<std::string>& args = {}) {
  const char* program = std::getenv("VX_PROGRAM");
  ChildProcess child;
  if (!program) return child;
  for (const char* sub : {"config", "data", "cache"}) std::filesystem::create_directories(home / sub);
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
    std::vector<char*> argv{const_cast<char*>(program)};
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  return child;
}

// ---- Windows ----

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
  ~WindowImage() {
    if (img) XDestroyImage(img);
  }
  explicit operator bool() const { return img != nullptr; }
  Rgb pixel(int x, int y) const {
    unsigned long p = XGetPixel(img, x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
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
  WindowImage out;
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return out;
  out.img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  out.width = a.width;
  out.height = a.height;
  return out;
}

// The window's title as UTF-8 (_NET_WM_NAME), or empty.
inline std::string window_title(Display* d, Window w) {
  Atom name = XInternAtom(d, "_NET_WM_NAME", False), utf8 = XInternAtom(d, "UTF8_STRING", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, name, 0, 4096, False, utf8, &type, &format, &count, &after, &data) == Success &&
      data)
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
// A left click at a point of the window (window coordinates).
inline bool click_at(Window w, int x, int y) {
  return run_command({"xdotool", "mousemove", "--window", std::to_string(w), std::to_string(x), std::to_string(y),
                      "click", "1"}) == 0;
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
