// Starts the real program in a real window, clicks the inspector's Guide tab and then its
// vertical mirror with the X test extension, and reads the window's pixels: the mirror's axis
// must appear down the middle of the page on the canvas.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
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

// Rows of the page's middle third in which the vertical line through the canvas centre shows
// the mirror's teal (green and blue well above red; the paper has red highest), as a share.
double axis_share(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return 0;
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return 0;
  // The canvas lies between the tool rail and page strip (200 points) and the inspector (302).
  int mid = (200 + (a.width - 302)) / 2, cy = (46 + (a.height - 28)) / 2;
  int rows = 0, hits = 0;
  for (int y = cy - 150; y <= cy + 150; y += 6) {
    ++rows;
    for (int x = mid - 4; x <= mid + 4; ++x) {
      Rgb p = pixel(img, x, y);
      if (p.g - p.r > 20 && p.b - p.r > 10) {
        ++hits;
        break;
      }
    }
  }
  XDestroyImage(img);
  return double(hits) / rows;
}

bool page_drawn(Display* d, Window w) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, w, &a)) return false;
  XImage* img = XGetImage(d, w, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return false;
  Rgb p = pixel(img, (200 + (a.width - 302)) / 2 + 40, (46 + (a.height - 28)) / 2);
  XDestroyImage(img);
  return p.r * 3 + p.g * 6 + p.b > 1500;  // paper, not the dark canvas
}

// A left click at a point of the window.
void click_at(Display* d, Window w, int x, int y) {
  int rx = 0, ry = 0;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, -1, rx, ry, 0);
  XFlush(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  XTestFakeButtonEvent(d, 1, True, 0);
  XFlush(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeButtonEvent(d, 1, False, 0);
  XFlush(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
}

bool wait_for(const std::function<bool()>& done, int seconds) {
  auto deadline = Clock::now() + std::chrono::seconds(seconds);
  while (Clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  return done();
}

TEST(RealWindow, GuideMirrorShowsItsAxisOnTheCanvas) {
  const char* program = std::getenv("VX_PROGRAM");
  ASSERT_NE(program, nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = XOpenDisplay(nullptr);
  if (!d) GTEST_SKIP() << "no X display (make test runs this under Xvfb)";
  int ev, er, major, minor;
  ASSERT_TRUE(XTestQueryExtension(d, &ev, &er, &major, &minor)) << "the X server lacks XTEST";

  const char* base = std::getenv("VX_TEST_TMP");
  auto config = std::filesystem::path(base ? base : "/tmp") / "guide_click_window_config";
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

  std::optional<Window> win;
  bool up = wait_for(
      [&] {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) != 0) return true;  // ended: checked below
        if (!win) win = find_window(d, DefaultRootWindow(d), pid);
        return win.has_value();
      },
      90);
  ASSERT_TRUE(up && win) << "no window appeared";
  // The first frames: the page fitted and drawn (light paper in the middle of the canvas).
  wait_for([&] { return page_drawn(d, *win); }, 60);
  double before = axis_share(d, *win);

  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, *win, &a));
  // Places measured from the right edge: the Guide tab, then the "Mir X" choice of its card.
  // Both clicks choose what they choose again when repeated, so a click the busy program
  // missed is simply made once more.
  double after = 0;
  auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    click_at(d, *win, a.width - 42, 70);
    click_at(d, *win, a.width - 185, 275);
    if (wait_for([&] { return (after = axis_share(d, *win)) > 0.9; }, 4)) break;
  }
  EXPECT_LT(before, 0.3) << "the axis was there before the click";
  EXPECT_GT(after, 0.9) << "no mirror axis down the middle of the page";

  // The book now has unsaved changes, so a close request would wait for the prompt.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  XCloseDisplay(d);
}

}  // namespace
