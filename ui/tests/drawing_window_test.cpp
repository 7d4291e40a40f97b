// Draws on the real program's canvas with XTest: an ink-pen drag from A to B turns the pixels
// along A-B to the ink colour from A on, marks the book changed in the title, and Ctrl+Z
// takes the stroke away again. The program's pen listener runs on the same display meanwhile.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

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
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// The ink of the test's brush, and the test's brush itself: monoline, no taper, no pressure
// response, no smoothing, so the stroke is an even line along the pointer's path.
constexpr Rgb INK{255, 0, 0};
constexpr const char* PREFS = R"({
  "brush": {"tip": "monoline", "size": 12, "opacity": 1, "smoothing": 0, "taper": 0, "pressure": 0,
            "colorHex": "#FF0000"}
})";

bool is_ink(Rgb p) { return p.r > 200 && p.g < 70 && p.b < 70; }
bool near(Rgb a, Rgb b, int tolerance) {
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

std::string window_title(Display* d, Window w) {
  Atom utf8 = XInternAtom(d, "UTF8_STRING", False), name = XInternAtom(d, "_NET_WM_NAME", False);
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char* data = nullptr;
  std::string title;
  if (XGetWindowProperty(d, w, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success && data)
    title.assign(reinterpret_cast<char*>(data), count);
  if (data) XFree(data);
  return title;
}

struct Shot {
  std::vector<Rgb> px;
  int w = 0, h = 0;
  Rgb at(double x, double y) const {
    int ix = int(std::lround(x)), iy = int(std::lround(y));
    if (ix < 0 || iy < 0 || ix >= w || iy >= h) return {};
    return px[size_t(iy) * w + ix];
  }
};

std::optional<Shot> grab(Display* d, Window win) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, win, &a)) return std::nullopt;
  XImage* img = XGetImage(d, win, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  Shot s{std::vector<Rgb>(size_t(a.width) * a.height), a.width, a.height};
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      s.px[size_t(y) * a.width + x] = {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
  XDestroyImage(img);
  return s;
}

// Polls the window's pixels until `ok` holds or the time is up; the last shot either way.
std::optional<Shot> wait_for(Display* d, Window win, std::chrono::seconds limit,
                             const std::function<bool(const Shot&)>& ok) {
  const auto deadline = Clock::now() + limit;
  std::optional<Shot> shot;
  while (Clock::now() < deadline) {
    shot = grab(d, win);
    if (shot && ok(*shot)) return shot;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return shot;
}

void pause_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

TEST(RealWindowDrawing, AnInkPenDragDrawsFromWhereItStartedAndCtrlZTakesItBack) {
  const char* program = std::getenv("VX_PROGRAM");
  ASSERT_NE(program, nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = XOpenDisplay(nullptr);
  if (!d) GTEST_SKIP() << "no X display (make test runs this under Xvfb)";
  int ev, err, major, minor;
  ASSERT_TRUE(XTestQueryExtension(d, &ev, &err, &major, &minor)) << "the X server lacks XTest";

  const char* base = std::getenv("VX_TEST_TMP");
  auto config = std::filesystem::path(base ? base : "/tmp") / "drawing_window_config";
  std::filesystem::remove_all(config);
  std::filesystem::create_directories(config / "Vexlen");
  std::ofstream(config / "Vexlen" / "prefs.json") << PREFS;

  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the GL driver's own allocations
    execl(program, program, static_cast<char*>(nullptr));
    _exit(127);
  }
  struct Reap {
    pid_t pid;
    ~Reap() {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  } reap{pid};

  std::optional<Window> win;
  for (auto deadline = Clock::now() + std::chrono::seconds(90); !win && Clock::now() < deadline; pause_ms(200)) {
    ASSERT_EQ(waitpid(pid, nullptr, WNOHANG), 0) << "the program ended before showing its window";
    win = find_window(d, DefaultRootWindow(d), pid);
  }
  ASSERT_TRUE(win) << "no window appeared";

  // The sample's 768 x 1152 page, fitted into the canvas between the side panels.
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, *win, &a));
  const double cx0 = 200, cy0 = 46, cx1 = a.width - 302, cy1 = a.height - 28;
  const double zoom = std::clamp(std::min((cx1 - cx0 - 48) / 768, (cy1 - cy0 - 48) / 1152), 0.2, 2.5);
  const double left = (cx0 + cx1) / 2 - zoom * 384, top = (cy0 + cy1) / 2 - zoom * 576;
  auto on_screen = [&](double px, double py) { return std::pair{left + zoom * px, top + zoom * py}; };
  const auto [ax, ay] = on_screen(150, 900);
  const auto [bx, by] = on_screen(450, 930);
  const double len = std::hypot(bx - ax, by - ay), ux = (bx - ax) / len, uy = (by - ay) / len;
  const double radius = 6 * zoom;  // half the brush on screen

  // The page is up once the canvas has settled: two shots a moment apart agree along A-B.
  std::optional<Shot> before;
  auto along = [&](const Shot& s, double t) { return s.at(ax + t * (bx - ax), ay + t * (by - ay)); };
  for (auto deadline = Clock::now() + std::chrono::seconds(60); Clock::now() < deadline;) {
    pause_ms(700);
    auto s1 = grab(d, *win);
    pause_ms(300);
    auto s2 = grab(d, *win);
    if (!s1 || !s2) continue;
    bool same = true, page_shown = false;
    for (double t = 0; t <= 1; t += 0.05) {
      same = same && near(along(*s1, t), along(*s2, t), 0);
      Rgb p = along(*s2, t);
      page_shown = page_shown || p.r + p.g + p.b > 300;
    }
    if (same && page_shown) {
      before = s2;
      break;
    }
  }
  ASSERT_TRUE(before) << "the page never settled on the canvas";
  for (double t = 0; t <= 1; t += 0.05) ASSERT_FALSE(is_ink(along(*before, t))) << "ink there before drawing";

  int wx = 0, wy = 0;
  Window child;
  XTranslateCoordinates(d, *win, DefaultRootWindow(d), 0, 0, &wx, &wy, &child);
  XSetInputFocus(d, *win, RevertToParent, CurrentTime);
  const int screen = DefaultScreen(d);
  auto move = [&](double x, double y) {
    XTestFakeMotionEvent(d, screen, wx + int(std::lround(x)), wy + int(std::lround(y)), CurrentTime);
    XFlush(d);
    pause_ms(25);
  };
  move(ax, ay);
  pause_ms(200);
  XTestFakeButtonEvent(d, 1, True, CurrentTime);
  XFlush(d);
  pause_ms(100);
  for (int i = 1; i <= 30; ++i) move(ax + (bx - ax) * i / 30, ay + (by - ay) * i / 30);
  pause_ms(100);
  XTestFakeButtonEvent(d, 1, False, CurrentTime);
  XFlush(d);
  move(ax, ay + 200);  // the pointer away from the line

  auto drawn = wait_for(d, *win, std::chrono::seconds(20), [&](const Shot& s) {
    for (double t = 0; t <= 1; t += 0.02)
      if (!is_ink(along(s, t))) return false;
    return true;
  });
  ASSERT_TRUE(drawn);
  for (double t = 0; t <= 1; t += 0.02) EXPECT_TRUE(is_ink(along(*drawn, t))) << "no ink at " << t << " of A-B";
  // The stroke begins at the button-down point: ink at A, none a brush radius and 2 points before it.
  EXPECT_TRUE(is_ink(drawn->at(ax, ay)));
  const double gap = radius + 3;
  EXPECT_FALSE(is_ink(drawn->at(ax - gap * ux, ay - gap * uy))) << "ink before A";
  // The title is set after the frame that shows the stroke has been drawn.
  std::string title;
  for (auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline; pause_ms(100)) {
    title = window_title(d, *win);
    if (title.size() >= 2 && title.compare(title.size() - 2, 2, " *") == 0) break;
  }
  EXPECT_TRUE(title.size() >= 2 && title.compare(title.size() - 2, 2, " *") == 0) << title;

  // Ctrl+Z: the pixels along A-B are as they were.
  const KeyCode ctrl = XKeysymToKeycode(d, XK_Control_L), z = XKeysymToKeycode(d, XK_z);
  XTestFakeKeyEvent(d, ctrl, True, CurrentTime);
  XFlush(d);
  pause_ms(60);
  XTestFakeKeyEvent(d, z, True, CurrentTime);
  XFlush(d);
  pause_ms(60);
  XTestFakeKeyEvent(d, z, False, CurrentTime);
  XTestFakeKeyEvent(d, ctrl, False, CurrentTime);
  XFlush(d);
  auto undone = wait_for(d, *win, std::chrono::seconds(20), [&](const Shot& s) {
    for (double t = 0; t <= 1; t += 0.02)
      if (!near(along(s, t), along(*before, t), 8)) return false;
    return true;
  });
  ASSERT_TRUE(undone);
  for (double t = 0; t <= 1; t += 0.02)
    EXPECT_TRUE(near(along(*undone, t), along(*before, t), 8)) << "not restored at " << t << " of A-B";
  XCloseDisplay(d);
}

}  // namespace
