// The editor's chrome in the real program, in a real window: the page strip's rows, the tool
// rail's side switch across a restart, and the recovery banner. The pointer is moved and
// pressed with xdotool; what the window shows is read back from its pixels.
#include <gtest/gtest.h>  // these before Xlib, whose macros (None, Status) they would trip on

#include "core/model/project.h"
#include "core/model/project_file.h"

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;

// The dark theme's colours the chrome is painted with.
constexpr Rgb PANEL{0x29, 0x2D, 0x32}, SURFACE{0x34, 0x39, 0x40}, RAISED{0x3D, 0x43, 0x4B};

// One run of the program with its own settings folder.
class Program {
 public:
  Program(Display* d, const std::filesystem::path& home) : d_(d), child_(start_program(home)) {}

  // Polls the window's pixels until `ready` holds, while the program runs, for 90 seconds.
  bool wait_for(const std::function<bool(const WindowImage&)>& ready) {
    bool seen = false;
    wait_until(
        [&] {
          if (!child_.running()) return true;
          if (!win_) win_ = find_program_window(d_, child_.pid);
          if (!win_) return false;
          WindowImage img = grab_window(d_, *win_);
          return seen = img && ready(img);
        },
        90);
    return seen;
  }

  // Moves the pointer onto the window point, rests there, then presses and releases the
  // left button, as a hand would.
  void click(int x, int y) {
    ASSERT_TRUE(win_) << "no window to click";
    ASSERT_TRUE(click_at(*win_, x, y, 300));
  }

  std::string title() { return win_ ? window_title(d_, *win_) : std::string(); }

  bool wait_for_title(const std::function<bool(const std::string&)>& ok) {
    return wait_until([&] { return ok(title()); }, 30);
  }

  // A close request: a book without unsaved changes ends the program, cleanly.
  bool terminate() { return child_.stop() == 0; }

 private:
  Display* d_;
  ChildProcess child_;
  std::optional<Window> win_;
};

// ---- What the window shows ----

// The page strip's rows: runs of row fill down the column just inside the rows' left edge.
struct Rows {
  std::vector<int> tops;
};

Rows page_rows(const WindowImage& s, bool rail_left) {
  int x = (rail_left ? 58 : 0) + 8 + 3;
  Rows rows;
  auto in_row = [](Rgb p) { return near(p, SURFACE, 3) || near(p, RAISED, 3); };
  for (Span run : column_spans(s, x, 46, s.height - 28, in_row, 150)) rows.tops.push_back(run.from);
  return rows;
}

// The rail's first button ("Sel", unselected) stands on that side.
bool rail_on(const WindowImage& s, bool left) {
  int x = left ? 29 : s.width - 29;
  return near(s.pixel(x, 46 + 6 + 4), SURFACE, 3);
}

// Where "Tools R" stands: in the top bar's right group, from the right edge inward, come the
// Export button, "?", the language box, the theme button, "Tools R" (a label without fill)
// and "Fit". Along a line above the button texts, the buttons are runs of colour (the
// language box's text part is nearly the panel's colour; its arrow part is a button).
std::optional<int> tools_r_x(const WindowImage& s) {
  auto filled = [](Rgb p) { return !near(p, PANEL, 6); };
  auto runs = row_spans(s, 15, s.width / 2 + 1, s.width - 9, filled, 8);  // shorter: a border line
  if (runs.size() < 5) return std::nullopt;
  std::reverse(runs.begin(), runs.end());  // right to left
  return (runs[3].from + runs[4].to - 1) / 2;  // between the theme button and Fit
}

bool banner_shown(const WindowImage& s) { return near(s.pixel(s.width / 2, 46 + 4), SURFACE, 3); }

// The banner's two buttons, left to right: runs of raised fill above their texts.
std::vector<int> banner_buttons(const WindowImage& s) {
  std::vector<int> centres;
  auto raised = [](Rgb p) { return near(p, RAISED, 3); };
  for (Span run : row_spans(s, 46 + 6 + 2, 0, s.width, raised, 21)) centres.push_back(run.middle());
  return centres;
}

// Waits for the recovery banner with its two buttons; their centres, left to right.
bool banner_with_buttons(Program& p, std::vector<int>& buttons) {
  return p.wait_for([&](const WindowImage& s) {
    buttons = banner_buttons(s);
    return banner_shown(s) && buttons.size() == 2;
  });
}

struct ChromeWindow : ::testing::Test {
  void SetUp() override {
    ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
    d = open_display();
    ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  }
  void TearDown() override {
    if (d) XCloseDisplay(d);
  }
  Display* d = nullptr;
  std::filesystem::path home = fresh_test_dir(std::string("chrome_window_") +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
  std::filesystem::path draft = home / "config" / "Vexlen" / "recovery.orrincomic";
};

TEST_F(ChromeWindow, RailSideSurvivesARestartAndDupAddsARow) {
  {
    Program p(d, home);
    ASSERT_TRUE(
        p.wait_for([](const WindowImage& s) { return rail_on(s, true) && page_rows(s, true).tops.size() == 2; }));
    std::optional<int> x;
    ASSERT_TRUE(p.wait_for([&](const WindowImage& s) { return (x = tools_r_x(s)).has_value(); }));
    p.click(*x, 23);
    ASSERT_TRUE(p.wait_for([](const WindowImage& s) { return rail_on(s, false); })) << "the rail did not move";
    EXPECT_TRUE(p.terminate());
  }
  Program p(d, home);
  ASSERT_TRUE(p.wait_for([](const WindowImage& s) { return page_rows(s, false).tops.size() == 2; }));
  std::vector<int> tops;
  ASSERT_TRUE(p.wait_for([&](const WindowImage& s) {
    tops = page_rows(s, false).tops;
    return rail_on(s, false) && !tops.empty();
  })) << "the rail is back on the left after a restart";
  // The first row's "Dup": under the thumbnail (148) and the label, at the row's left.
  p.click(8 + 6 + 10, tops[0] + 178);
  EXPECT_TRUE(p.wait_for([](const WindowImage& s) { return page_rows(s, false).tops.size() == 3; }))
      << "no third row";
  EXPECT_TRUE(p.wait_for_title([](const std::string& t) { return t.ends_with(" *"); })) << p.title();
}

TEST_F(ChromeWindow, RestoreDraftGivesAnUnsavedBookWithoutAFile) {
  ASSERT_TRUE(vx::save_project(vx::ComicProject::create("Night Shift"), draft).has_value());
  Program p(d, home);
  std::vector<int> buttons;
  ASSERT_TRUE(banner_with_buttons(p, buttons)) << "no banner with two buttons";
  p.click(buttons[0], 46 + 16);
  EXPECT_TRUE(p.wait_for([](const WindowImage& s) { return !banner_shown(s); }));
  EXPECT_TRUE(p.wait_for_title([](const std::string& t) { return t == "Vexlen — Night Shift *"; })) << p.title();
}

TEST_F(ChromeWindow, DismissRemovesTheDraftForGood) {
  ASSERT_TRUE(vx::save_project(vx::ComicProject::create("Night Shift"), draft).has_value());
  {
    Program p(d, home);
    std::vector<int> buttons;
    ASSERT_TRUE(banner_with_buttons(p, buttons)) << "no banner with two buttons";
    p.click(buttons[1], 46 + 16);
    ASSERT_TRUE(p.wait_for([](const WindowImage& s) { return !banner_shown(s); }));
    EXPECT_FALSE(std::filesystem::exists(draft));
    EXPECT_TRUE(p.title().starts_with("Vexlen — Aerolark")) << p.title();
    EXPECT_TRUE(p.terminate());
  }
  Program p(d, home);
  bool banner = true;
  ASSERT_TRUE(p.wait_for([&](const WindowImage& s) {
    banner = banner_shown(s);
    return page_rows(s, true).tops.size() == 2;
  }));
  EXPECT_FALSE(banner);
  EXPECT_TRUE(p.terminate());
}

}  // namespace
