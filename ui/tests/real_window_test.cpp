// Starts the real program in a real window on the X display and reads the window's pixels:
// the sample book's first page must be drawn on the canvas, inside the editor's panels.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

struct Rgb {
  int r, g, b;
};

Rgb pixel(XImage* img, int x, int y) {
  unsigned long p = XGetPixel(img, x, y);
  return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

bool near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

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

// The program's mapped window of at least the given size, searched through the whole tree.
std::optional<Window> find_window(Display* d, Window root, pid_t pid) {
  Window parent, *children = nullptr;
  unsigned int n = 0;
  if (!XQueryTree(d, root, &root, &parent, &children, &n)) return std::nullopt;
  std::optional<Window> found;
  for (unsigned int i = 0; i < n && !found; ++i) {
    XWindowAttributes a;
    if (window_pid(d, children[i]) == pid && XGetWindowAttributes(d, children[i], &a) &&
        a.map_state == IsViewable && a.width >= 1000 && a.height >= 600)
      found = children[i];
    else
      found = find_window(d, children[i], pid);
  }
  if (children) XFree(children);
  return found;
}

// What the middle of the canvas shows: the share of sample points lighter than the dark
// canvas and the page's shadow on it, and how many colours they hold (a picture, not a flat
// rectangle).
struct CanvasLook {
  bool panels_drawn = false;
  double page_share = 0;
  size_t distinct = 0;
};

CanvasLook look_at(XImage* img, int w, int h) {
  const Rgb PANEL{0x29, 0x2D, 0x32};
  CanvasLook look;
  // The top bar over the full width, the status line at the bottom of the middle.
  look.panels_drawn = near(pixel(img, w / 2, 20), PANEL) && near(pixel(img, w / 2, h - 10), PANEL);
  // The canvas lies between the tool rail and page strip (200 points) and the inspector (302).
  int cx = (200 + (w - 302)) / 2, cy = (46 + (h - 28)) / 2;
  int hits = 0, total = 0;
  std::set<int> colours;
  for (int dy = -280; dy <= 280; dy += 20)
    for (int dx = -180; dx <= 180; dx += 20) {
      Rgb p = pixel(img, cx + dx, cy + dy);
      ++total;
      if (p.r * 3 + p.g * 6 + p.b > 800) ++hits;  // luma above 80; the canvas is about 40
      colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
    }
  look.page_share = double(hits) / total;
  look.distinct = colours.size();
  return look;
}

TEST(RealWindow, ShowsTheSamplePageOnTheCanvas) {
  const char* program = std::getenv("VX_PROGRAM");
  ASSERT_NE(program, nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = XOpenDisplay(nullptr);
  if (!d) GTEST_SKIP() << "no X display (make test runs this under Xvfb)";

  // A settings folder of its own: no preferences, no recovery draft.
  const char* base = std::getenv("VX_TEST_TMP");
  auto config = std::filesystem::path(base ? base : "/tmp") / "real_window_config";
  std::filesystem::remove_all(config);
  std::filesystem::create_directories(config);

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the GL driver's own allocations
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }

  const auto deadline = Clock::now() + std::chrono::seconds(90);
  std::optional<Window> win;
  CanvasLook look;
  bool shown = false;
  while (Clock::now() < deadline && !shown) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended before showing its window";
    if (!win) win = find_window(d, DefaultRootWindow(d), pid);
    if (win) {
      XWindowAttributes a;
      if (XGetWindowAttributes(d, *win, &a)) {
        if (XImage* img = XGetImage(d, *win, 0, 0, a.width, a.height, AllPlanes, ZPixmap)) {
          look = look_at(img, a.width, a.height);
          XDestroyImage(img);
          shown = look.panels_drawn && look.page_share > 0.8 && look.distinct >= 8;
        }
      }
    }
    if (!shown) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  EXPECT_TRUE(win.has_value()) << "no window appeared";
  EXPECT_TRUE(look.panels_drawn) << "the panels are not drawn";
  EXPECT_GT(look.page_share, 0.8) << "the middle of the canvas does not show the page";
  EXPECT_GE(look.distinct, 8u) << "the page area is nearly flat: the page's picture is missing";

  // A close request on a book without changes ends the program at once, cleanly.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "exit status " << status;
  XCloseDisplay(d);
}

}  // namespace
