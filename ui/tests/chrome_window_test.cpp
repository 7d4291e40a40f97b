// The editor's chrome in the real program, in a real window: the page strip's rows, the tool
// rail's side switch across a restart, and the recovery banner. The pointer is moved and
// pressed with xdotool; what the window shows is read back from its pixels.
#include <gtest/gtest.h>  // these before Xlib, whose macros (None, Status) they would trip on

#include "core/model/project.h"
#include "core/model/project_file.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Rgb {
  int r, g, b;
};

// The dark theme's colours the chrome is painted with.
constexpr Rgb PANEL{0x29, 0x2D, 0x32}, SURFACE{0x34, 0x39, 0x40}, RAISED{0x3D, 0x43, 0x4B};

bool near(Rgb a, Rgb b, int tolerance = 3) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

struct Shot {
  XImage* img = nullptr;
  int w = 0, h = 0;
  Shot() = default;
  Shot(const Shot&) = delete;
  Shot& operator=(const Shot&) = delete;
  ~Shot() {
    if (img) XDestroyImage(img);
  }
  Rgb at(int x, int y) const {
    unsigned long p = XGetPixel(img, x, y);
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
  }
};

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

std::filesystem::path test_dir(const std::string& name) {
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp") / name;
  return dir;
}

// One run of the program with its own settings folder.
class Program {
 public:
  Program(Display* d, const std::filesystem::path& config) : d_(d) {
    const char* program = std::getenv("VX_PROGRAM");
    if (!program) return;
    pid_ = fork();
    if (pid_ == 0) {
      setenv("XDG_CONFIG_HOME", config.c_str(), 1);
      setenv("ASAN_OPTIONS", "detect_leaks=0", 1);  // the GL driver's own allocations
      execl(program, program, static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~Program() {
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  bool running() {
    int status = 0;
    return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == 0;
  }

  // Polls the window's pixels until `ready` holds or 90 seconds pass.
  bool wait_for(const std::function<bool(const Shot&)>& ready) {
    const auto deadline = Clock::now() + std::chrono::seconds(90);
    while (Clock::now() < deadline && running()) {
      if (!win_) win_ = find_window(d_, DefaultRootWindow(d_), pid_);
      if (win_) {
        Shot s;
        XWindowAttributes a;
        if (XGetWindowAttributes(d_, *win_, &a)) {
          s.w = a.width;
          s.h = a.height;
          s.img = XGetImage(d_, *win_, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
          if (s.img && ready(s)) return true;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // Moves the pointer onto the window point, then presses and releases the left button.
  void click(int x, int y) {
    std::string id = std::to_string(*win_);
    std::string move = "xdotool mousemove --window " + id + " " + std::to_string(x) + " " + std::to_string(y);
    ASSERT_EQ(std::system(move.c_str()), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(std::system("xdotool mousedown 1"), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    ASSERT_EQ(std::system("xdotool mouseup 1"), 0);
  }

  std::string title() {
    Atom name = XInternAtom(d_, "_NET_WM_NAME", False), utf8 = XInternAtom(d_, "UTF8_STRING", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string t;
    if (XGetWindowProperty(d_, *win_, name, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data)
      t.assign(reinterpret_cast<char*>(data), count);
    if (data) XFree(data);
    return t;
  }

  bool wait_for_title(const std::function<bool(const std::string&)>& ok) {
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    while (Clock::now() < deadline) {
      if (ok(title())) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // A close request: a book without unsaved changes ends the program, cleanly.
  bool terminate() {
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }

 private:
  Display* d_;
  pid_t pid_ = -1;
  std::optional<Window> win_;
};

// ---- What the window shows ----

// The page strip's rows: runs of row fill down the column just inside the rows' left edge.
struct Rows {
  std::vector<int> tops;
};

Rows page_rows(const Shot& s, bool rail_left) {
  int x = (rail_left ? 58 : 0) + 8 + 3;
  Rows rows;
  int run = 0;
  for (int y = 46; y < s.h - 28; ++y) {
    Rgb p = s.at(x, y);
    bool in_row = near(p, SURFACE) || near(p, RAISED);
    if (in_row) ++run;
    if (!in_row || y == s.h - 29) {
      if (run >= 150) rows.tops.push_back(y - run);
      run = 0;
    }
  }
  return rows;
}

// The rail's first button ("Sel", unselected) stands on that side.
bool rail_on(const Shot& s, bool left) {
  int x = left ? 29 : s.w - 29;
  return near(s.at(x, 46 + 6 + 4), SURFACE);
}

// Where "Tools R" stands: in the top bar's right group, from the right edge inward, come the
// Export button, "?", the language box, the theme button, "Tools R" (a label without fill)
// and "Fit". Along a line above the button texts, the buttons are runs of colour (the
// language box's text part is nearly the panel's colour; its arrow part is a button).
std::optional<int> tools_r_x(const Shot& s) {
  std::vector<std::pair<int, int>> runs;  // [from, to], right to left
  int end = -1;
  for (int x = s.w - 10; x > s.w / 2; --x) {
    bool filled = !near(s.at(x, 15), PANEL, 6);
    if (filled && end < 0) end = x;
    if (!filled && end >= 0) {
      if (end - x >= 8) runs.push_back({x + 1, end});  // not a border line
      end = -1;
    }
  }
  if (runs.size() < 5) return std::nullopt;
  return (runs[3].first + runs[4].second) / 2;  // between the theme button and Fit
}

bool banner_shown(const Shot& s) { return near(s.at(s.w / 2, 46 + 4), SURFACE); }

// The banner's two buttons, left to right: runs of raised fill above their texts.
std::vector<int> banner_buttons(const Shot& s) {
  std::vector<int> centres;
  int start = -1;
  for (int x = 0; x < s.w; ++x) {
    bool raised = near(s.at(x, 46 + 6 + 2), RAISED);
    if (raised && start < 0) start = x;
    if (!raised && start >= 0) {
      if (x - start > 20) centres.push_back((start + x) / 2);
      start = -1;
    }
  }
  return centres;
}

struct ChromeWindow : ::testing::Test {
  void SetUp() override {
    if (!std::getenv("VX_PROGRAM")) GTEST_SKIP() << "VX_PROGRAM names the vexlen binary";
    d = XOpenDisplay(nullptr);
    if (!d) GTEST_SKIP() << "no X display (make test runs this under Xvfb)";
    std::filesystem::remove_all(config);
    std::filesystem::create_directories(config);
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
  }
  Display* d = nullptr;
  std::filesystem::path config = test_dir(std::string("chrome_window_") +
                                          ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path draft = config / "Vexlen" / "recovery.orrincomic";
};

TEST_F(ChromeWindow, RailSideSurvivesARestartAndDupAddsARow) {
  {
    Program p(d, config);
    ASSERT_TRUE(p.wait_for([](const Shot& s) { return rail_on(s, true) && page_rows(s, true).tops.size() == 2; }));
    std::optional<int> x;
    ASSERT_TRUE(p.wait_for([&](const Shot& s) { return (x = tools_r_x(s)).has_value(); }));
    p.click(*x, 23);
    ASSERT_TRUE(p.wait_for([](const Shot& s) { return rail_on(s, false); })) << "the rail did not move";
    EXPECT_TRUE(p.terminate());
  }
  Program p(d, config);
  ASSERT_TRUE(p.wait_for([](const Shot& s) { return page_rows(s, false).tops.size() == 2; }));
  std::vector<int> tops;
  ASSERT_TRUE(p.wait_for([&](const Shot& s) {
    tops = page_rows(s, false).tops;
    return rail_on(s, false) && !tops.empty();
  })) << "the rail is back on the left after a restart";
  // The first row's "Dup": under the thumbnail (148) and the label, at the row's left.
  p.click(8 + 6 + 10, tops[0] + 178);
  EXPECT_TRUE(p.wait_for([](const Shot& s) { return page_rows(s, false).tops.size() == 3; }))
      << "no third row";
  EXPECT_TRUE(p.wait_for_title([](const std::string& t) { return t.ends_with(" *"); })) << p.title();
}

TEST_F(ChromeWindow, RestoreDraftGivesAnUnsavedBookWithoutAFile) {
  ASSERT_TRUE(vx::save_project(vx::ComicProject::create("Night Shift"), draft).has_value());
  Program p(d, config);
  std::vector<int> buttons;
  ASSERT_TRUE(p.wait_for([&](const Shot& s) {
    buttons = banner_buttons(s);
    return banner_shown(s) && buttons.size() == 2;
  })) << "no banner with two buttons";
  p.click(buttons[0], 46 + 16);
  EXPECT_TRUE(p.wait_for([](const Shot& s) { return !banner_shown(s); }));
  EXPECT_TRUE(p.wait_for_title([](const std::string& t) { return t == "Vexlen — Night Shift *"; })) << p.title();
}

TEST_F(ChromeWindow, DismissRemovesTheDraftForGood) {
  ASSERT_TRUE(vx::save_project(vx::ComicProject::create("Night Shift"), draft).has_value());
  {
    Program p(d, config);
    std::vector<int> buttons;
    ASSERT_TRUE(p.wait_for([&](const Shot& s) {
      buttons = banner_buttons(s);
      return banner_shown(s) && buttons.size() == 2;
    }));
    p.click(buttons[1], 46 + 16);
    ASSERT_TRUE(p.wait_for([](const Shot& s) { return !banner_shown(s); }));
    EXPECT_FALSE(std::filesystem::exists(draft));
    EXPECT_TRUE(p.title().starts_with("Vexlen — Aerolark")) << p.title();
    EXPECT_TRUE(p.terminate());
  }
  Program p(d, config);
  bool banner = true;
  ASSERT_TRUE(p.wait_for([&](const Shot& s) {
    banner = banner_shown(s);
    return page_rows(s, true).tops.size() == 2;
  }));
  EXPECT_FALSE(banner);
  EXPECT_TRUE(p.terminate());
}

}  // namespace
