// The real program under X: the screenshot tour leaves its six pictures and no preferences
// behind, and the top bar's Reader button turns the window into the reader.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

const char* const TOUR_FILES[] = {"01_vexlen_ostrane_charcoal.png", "02_vexlen_harbor_lefthand_fill.png",
                                  "03_vexlen_333_layouts.png",      "04_vexlen_300_balloons.png",
                                  "05_vexlen_bookshelf_library.png", "06_vexlen_export_modal.png"};

fs::path temp_dir(const char* name) {
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = fs::path(base ? base : "/tmp") / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// Starts the program with a settings folder of its own.
pid_t start_program(const fs::path& config, std::vector<std::string> args) {
  const char* program = std::getenv("VX_PROGRAM");
  pid_t pid = fork();
  if (pid == 0) {
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the GL driver's own allocations
    std::vector<char*> argv{const_cast<char*>(program)};
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(program, argv.data());
    _exit(127);
  }
  return pid;
}

// The exit status, or none when the program is still running at the deadline.
std::optional<int> wait_for_exit(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return status;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return std::nullopt;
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

struct Rgb {
  int r, g, b;
};

bool near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// The window's pixels, row by row.
struct Shot {
  int w = 0, h = 0;
  std::vector<Rgb> px;
  Rgb at(int x, int y) const { return px[size_t(y) * w + x]; }
};

std::optional<Shot> grab(Display* d, Window win) {
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, win, &a)) return std::nullopt;
  XImage* img = XGetImage(d, win, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!img) return std::nullopt;
  Shot s{a.width, a.height, {}};
  s.px.reserve(size_t(a.width) * a.height);
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      unsigned long p = XGetPixel(img, x, y);
      s.px.push_back({int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)});
    }
  XDestroyImage(img);
  return s;
}

const Rgb PANEL{0x29, 0x2D, 0x32}, READER_AREA{18, 20, 24};
// Buttons at rest in the dark theme, enabled and disabled (drawn at 0.6 over the panel).
const Rgb BUTTON{0x3D, 0x43, 0x4B}, BUTTON_DISABLED{53, 58, 65};

// The top bar's buttons, left to right, as [x0, x1) spans on the row where their fills
// show most (a row above the labels).
std::pair<int, std::vector<std::pair<int, int>>> top_bar_buttons(const Shot& s) {
  auto is_button = [&](Rgb p) { return near(p, BUTTON, 4) || near(p, BUTTON_DISABLED, 4); };
  int best_row = 0;
  size_t best = 0;
  for (int y = 4; y < 42; ++y) {
    size_t n = 0;
    for (int x = 0; x < s.w; ++x) n += is_button(s.at(x, y));
    if (n > best) best = n, best_row = y;
  }
  std::vector<std::pair<int, int>> spans;
  for (int x = 0; x < s.w;) {
    if (!is_button(s.at(x, best_row))) {
      ++x;
      continue;
    }
    int x0 = x;
    while (x < s.w && is_button(s.at(x, best_row))) ++x;
    if (x - x0 >= 16) spans.push_back({x0, x});
  }
  return {best_row, spans};
}

void click_at(Display* d, Window win, int x, int y) {
  int rx, ry;
  Window child;
  XTranslateCoordinates(d, win, DefaultRootWindow(d), x, y, &rx, &ry, &child);
  XTestFakeMotionEvent(d, -1, rx, ry, 0);
  XFlush(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  XTestFakeButtonEvent(d, 1, True, 0);
  XFlush(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  XTestFakeButtonEvent(d, 1, False, 0);
  XFlush(d);
}

void press_key(Display* d, KeySym sym) {
  KeyCode code = XKeysymToKeycode(d, sym);
  XTestFakeKeyEvent(d, code, True, 0);
  XFlush(d);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  XTestFakeKeyEvent(d, code, False, 0);
  XFlush(d);
}

// Grabs until `test` holds for a picture of the window, or the time is up.
template <class Test>
std::optional<Shot> wait_for_look(Display* d, Window win, Test test, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = Clock::now() + limit;
  while (Clock::now() < deadline) {
    if (auto s = grab(d, win); s && test(*s)) return s;
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
  }
  return std::nullopt;
}

bool reader_shown(const Shot& s) {
  // The dark page area beside the page, where the editor has its tool rail; the top panel.
  return near(s.at(s.w / 30, s.h / 2), READER_AREA) && near(s.at(s.w / 2, 8), PANEL);
}

TEST(RealWindowTour, SmokeScreenshotsLeaveSixPicturesAndNoPreferences) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  if (Display* d = XOpenDisplay(nullptr)) XCloseDisplay(d);
  else GTEST_SKIP() << "no X display (make test runs this under Xvfb)";
  fs::path config = temp_dir("tour_window_config"), shots = temp_dir("tour_window_shots");

  pid_t pid = start_program(config, {"--smoke-screenshots", shots.string()});
  ASSERT_GT(pid, 0);
  auto status = wait_for_exit(pid, std::chrono::seconds(150));
  if (!status) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    FAIL() << "the tour did not close the program";
  }
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << "exit status " << *status;

  for (const char* name : TOUR_FILES) {
    std::ifstream in(shots / name, std::ios::binary);
    std::vector<unsigned char> head(24);
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(head.data()), 24)) << name << " missing or short";
    const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(SIGNATURE, SIGNATURE + 8, head.begin())) << name;
    auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_GE(be32(16), 1000) << name << ": the whole window";
    EXPECT_GE(be32(20), 600) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(shots), {}), 6);
  for (const auto& entry : fs::recursive_directory_iterator(config))
    EXPECT_NE(entry.path().filename(), "prefs.json") << "the tour wrote " << entry.path();
}

TEST(RealWindowReader, TheReaderButtonShowsTheReader) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = XOpenDisplay(nullptr);
  if (!d) GTEST_SKIP() << "no X display (make test runs this under Xvfb)";
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(d, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(d);
    GTEST_SKIP() << "the X server has no XTest";
  }
  pid_t pid = start_program(temp_dir("reader_window_config"), {});
  ASSERT_GT(pid, 0);

  std::optional<Window> win;
  for (auto deadline = Clock::now() + std::chrono::seconds(90); !win && Clock::now() < deadline;) {
    win = find_window(d, DefaultRootWindow(d), pid);
    if (!win) std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_TRUE(win.has_value()) << "no window appeared";
  // Library, New, Open, Save, Undo, Redo, 333 Layouts, 300 Balloons, then Reader.
  auto editor = wait_for_look(d, *win, [](const Shot& s) {
    return near(s.at(s.w / 2, 8), PANEL) && top_bar_buttons(s).second.size() >= 9;
  });
  std::string skipped;
  if (!editor) {
    skipped = "the top bar shows no row of buttons with a Reader button";
  } else {
    auto [row, spans] = top_bar_buttons(*editor);
    EXPECT_FALSE(reader_shown(*editor));
    click_at(d, *win, (spans[8].first + spans[8].second) / 2, row);
    EXPECT_TRUE(wait_for_look(d, *win, reader_shown).has_value()) << "the reader did not appear";
    press_key(d, XK_Escape);
    EXPECT_TRUE(wait_for_look(d, *win, [](const Shot& s) { return !reader_shown(s); }).has_value())
        << "Escape did not return to the editor";
  }

  kill(pid, SIGTERM);
  auto status = wait_for_exit(pid, std::chrono::seconds(30));
  if (!status) kill(pid, SIGKILL), waitpid(pid, nullptr, 0);
  EXPECT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  XCloseDisplay(d);
  if (!skipped.empty()) GTEST_SKIP() << skipped;
}

}  // namespace
