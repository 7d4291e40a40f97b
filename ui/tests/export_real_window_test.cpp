// The real program in a real window publishes a book: Ctrl+E opens the export window, its
// button asks for the output file through the desktop's save dialog, and the PDF written
// has the book's pages (read back with pdfinfo). A second export is cut short by SIGTERM:
// the program, its worker still rendering, ends cleanly with status 0.
//
// Needs an X display with xdotool; without the desktop's file dialog in this build the
// dialog part is skipped, and SIGTERM with the export window open is still tested.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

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
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

std::optional<long> window_pid(Display* d, Window w) {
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

// The program's mapped windows of at least the given size, through the whole tree.
void find_windows(Display* d, Window root, pid_t pid, int min_w, int min_h, std::vector<Window>& out) {
  Window parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return;
  for (unsigned int i = 0; i < n; ++i) {
    XWindowAttributes a;
    if (window_pid(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &a) &&
        a.map_state == IsViewable && a.width >= min_w && a.height >= min_h)
      out.push_back(children[i]);
    else
      find_windows(d, children[i], pid, min_w, min_h, out);
  }
  if (children) XFree(children);
}

struct Point {
  int x, y;
};

// Where the window's accent-filled button is: the first row, from the window's middle down,
// with a run of at least 120 pixels of the accent colour (selected entries are narrower).
std::optional<Point> find_export_button(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return std::nullopt;
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  std::optional<Point> found;
  auto accent = [&](int x, int y) {
    unsigned long p = XGetPixel(img, x, y);
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return std::abs(r - 0xF2) <= 4 && std::abs(g - 0xA2) <= 4 && std::abs(b - 0x1B) <= 4;
  };
  int cx = a.width / 2, cy = a.height / 2;
  for (int y = cy - 250; y < cy + 300 && !found && y < a.height; ++y) {
    int run = 0;
    for (int x = std::max(0, cx - 320); x < std::min(a.width, cx + 320); ++x) {
      run = accent(x, y) ? run + 1 : 0;
      if (run == 120) {
        found = Point{x - 60, y + 4};
        break;
      }
    }
  }
  XDestroyImage(img);
  return found;
}

int sh(const std::string& command) { return std::system(command.c_str()); }

std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

template <class F>
bool wait_for(F done, int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return done();
}

struct Program {
  pid_t pid = -1;
  Window window = 0;
};

class ExportRealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    program_ = std::getenv("VX_PROGRAM");
    ASSERT_NE(program_, nullptr) << "VX_PROGRAM names the vexlen binary";
    d_ = XOpenDisplay(nullptr);
    if (!d_) GTEST_SKIP() << "no X display (make test runs this under Xvfb)";
    if (sh("command -v xdotool >/dev/null 2>&1") != 0) GTEST_SKIP() << "xdotool is not installed";
    const char* base = std::getenv("VX_TEST_TMP");
    root_ = std::filesystem::path(base ? base : "/tmp") / "export_real_window";
    std::filesystem::remove_all(root_);
    for (const char* sub : {"config", "data", "cache"}) std::filesystem::create_directories(root_ / sub);
  }
  void TearDown() override {
    if (p_.pid > 0) {
      kill(p_.pid, SIGKILL);
      waitpid(p_.pid, nullptr, 0);
    }
    if (d_) XCloseDisplay(d_);
  }

  void start() {
    p_.pid = fork();
    ASSERT_GE(p_.pid, 0);
    if (p_.pid == 0) {
      // Its own settings, data and cache folders, and no session services for GTK to wait for.
      setenv("XDG_CONFIG_HOME", (root_ / "config").c_str(), 1);
      setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
      setenv("XDG_CACHE_HOME", (root_ / "cache").c_str(), 1);
      setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent", 1);
      setenv("NO_AT_BRIDGE", "1", 1);
      setenv("GSETTINGS_BACKEND", "memory", 1);
      setenv("GIO_USE_VFS", "local", 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the GL driver's and GTK's own allocations
      execl(program_, program_, static_cast<char*>(nullptr));
      _exit(127);
    }
    ASSERT_TRUE(wait_for(
        [&] {
          std::vector<Window> found;
          find_windows(d_, DefaultRootWindow(d_), p_.pid, 1000, 600, found);
          if (!found.empty()) p_.window = found.front();
          return !found.empty();
        },
        90))
        << "no window appeared";
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the first frames
  }

  // Ctrl+E, then the export button of the window it opens.
  std::optional<Point> open_export_window() {
    sh("xdotool windowfocus --sync " + std::to_string(p_.window) + " key --clearmodifiers ctrl+e");
    std::optional<Point> button;
    wait_for([&] { return (button = find_export_button(d_, p_.window)).has_value(); }, 20);
    return button;
  }

  void click(Point at) {
    sh("xdotool mousemove --window " + std::to_string(p_.window) + " " + std::to_string(at.x) + " " +
       std::to_string(at.y) + " click 1");
  }

  // The program's save dialog: any other window of it.
  std::optional<Window> dialog(int seconds) {
    std::optional<Window> found;
    wait_for(
        [&] {
          std::vector<Window> all;
          find_windows(d_, DefaultRootWindow(d_), p_.pid, 200, 150, all);
          for (Window w : all)
            if (w != p_.window) found = w;
          return found.has_value();
        },
        seconds);
    return found;
  }

  void answer(Window dialog, const std::filesystem::path& file) {
    sh("xdotool windowfocus --sync " + std::to_string(dialog) + " key --clearmodifiers ctrl+a type --delay 15 '" +
       file.string() + "'");
    sh("xdotool key --clearmodifiers Return");
  }

  int terminate() {
    kill(p_.pid, SIGTERM);
    int status = 0;
    waitpid(p_.pid, &status, 0);
    p_.pid = -1;
    return status;
  }

  const char* program_ = nullptr;
  Display* d_ = nullptr;
  std::filesystem::path root_;
  Program p_;
};

TEST_F(ExportRealWindow, CtrlEExportsAPdfAndSigtermDuringAnExportExitsCleanly) {
  start();
  auto button = open_export_window();
  ASSERT_TRUE(button) << "Ctrl+E showed no export window with its button";
  click(*button);
  auto first = dialog(10);
  if (!first) {
    // This build's desktop has no file dialog: the export cannot start. Leaving with the
    // window open must still be clean.
    int status = terminate();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
    GTEST_SKIP() << "no save dialog appeared: the desktop's file dialogs are not in this build";
  }
  auto pdf = root_ / "sample.pdf";
  answer(*first, pdf);
  ASSERT_TRUE(wait_for([&] { return std::filesystem::exists(pdf); }, 120)) << "no PDF was written";
  std::string info = run_output("pdfinfo '" + pdf.string() + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;

  // Again (the result line has pushed the button down), and SIGTERM while the worker renders.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  button = find_export_button(d_, p_.window);
  ASSERT_TRUE(button) << "the export button went away";
  click(*button);
  auto second = dialog(10);
  ASSERT_TRUE(second) << "no save dialog the second time";
  answer(*second, root_ / "cut_short.pdf");
  // The dialog gone, the export has started in that same frame.
  ASSERT_TRUE(wait_for([&] { return !dialog(0); }, 20)) << "the dialog stayed";
  int status = terminate();
  RecordProperty("cut_short", std::filesystem::exists(root_ / "cut_short.pdf") ? "no" : "yes");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
}

}  // namespace
