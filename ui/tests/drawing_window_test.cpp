// Draws on the real program's canvas with XTest: an ink-pen drag from A to B turns the pixels
// along A-B to the ink colour from A on, marks the book changed in the title, and Ctrl+Z
// takes the stroke away again. The program's pen listener runs on the same display meanwhile.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <fstream>

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;

// The ink of the test's brush, and the test's brush itself: monoline, no taper, no pressure
// response, no smoothing, so the stroke is an even line along the pointer's path.
constexpr Rgb INK{255, 0, 0};
constexpr const char* PREFS = R"({
  "brush": {"tip": "monoline", "size": 12, "opacity": 1, "smoothing": 0, "taper": 0, "pressure": 0,
            "colorHex": "#FF0000"}
})";

bool is_ink(Rgb p) { return p.r > 200 && p.g < 70 && p.b < 70; }

// Grabs the window until `ok` holds, for 20 seconds; the last picture either way, so that a
// failure can say where along the line it differs.
WindowImage last_picture(Display* d, Window w, const std::function<bool(const WindowImage&)>& ok) {
  WindowImage img;
  wait_until([&] { return (img = grab_window(d, w)) && ok(img); }, 20);
  return img;
}

TEST(RealWindowDrawing, AnInkPenDragDrawsFromWhereItStartedAndCtrlZTakesItBack) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  ASSERT_TRUE(has_xtest(d)) << "the X server lacks XTest";

  auto home = fresh_test_dir("drawing_window");
  std::filesystem::create_directories(home / "config" / "Vexlen");
  std::ofstream(home / "config" / "Vexlen" / "prefs.json") << PREFS;
  ChildProcess program = start_program(home);
  ASSERT_GT(program.pid, 0);

  std::optional<Window> win;
  wait_until([&] { return !program.running() || (win = find_program_window(d, program.pid)); }, 90);
  ASSERT_TRUE(program.running()) << "the program ended before showing its window";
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
  std::optional<WindowImage> before;
  auto along = [&](const WindowImage& s, double t) { return s.at(ax + t * (bx - ax), ay + t * (by - ay)); };
  for (auto deadline = Clock::now() + std::chrono::seconds(60); Clock::now() < deadline;) {
    pause_ms(700);
    WindowImage s1 = grab_window(d, *win);
    pause_ms(300);
    WindowImage s2 = grab_window(d, *win);
    if (!s1 || !s2) continue;
    bool same = true, page_shown = false;
    for (double t = 0; t <= 1; t += 0.05) {
      same = same && near(along(s1, t), along(s2, t), 0);
      Rgb p = along(s2, t);
      page_shown = page_shown || p.r + p.g + p.b > 300;
    }
    if (same && page_shown) {
      before = std::move(s2);
      break;
    }
  }
  ASSERT_TRUE(before) << "the page never settled on the canvas";
  for (double t = 0; t <= 1; t += 0.05) ASSERT_FALSE(is_ink(along(*before, t))) << "ink there before drawing";

  XSetInputFocus(d, *win, RevertToParent, CurrentTime);
  auto move = [&](double x, double y) {
    move_pointer(d, *win, x, y);
    pause_ms(25);
  };
  move(ax, ay);
  pause_ms(200);
  press_button(d, true);
  pause_ms(100);
  for (int i = 1; i <= 30; ++i) move(ax + (bx - ax) * i / 30, ay + (by - ay) * i / 30);
  pause_ms(100);
  press_button(d, false);
  move(ax, ay + 200);  // the pointer away from the line

  WindowImage drawn = last_picture(d, *win, [&](const WindowImage& s) {
    for (double t = 0; t <= 1; t += 0.02)
      if (!is_ink(along(s, t))) return false;
    return true;
  });
  ASSERT_TRUE(drawn);
  for (double t = 0; t <= 1; t += 0.02) EXPECT_TRUE(is_ink(along(drawn, t))) << "no ink at " << t << " of A-B";
  // The stroke begins at the button-down point: ink at A, none a brush radius and 2 points before it.
  EXPECT_TRUE(is_ink(drawn.at(ax, ay)));
  const double gap = radius + 3;
  EXPECT_FALSE(is_ink(drawn.at(ax - gap * ux, ay - gap * uy))) << "ink before A";
  // The title is set after the frame that shows the stroke has been drawn.
  std::string title;
  wait_until([&] { return (title = window_title(d, *win)).ends_with(" *"); }, 10);
  EXPECT_TRUE(title.ends_with(" *")) << title;

  // Ctrl+Z: the pixels along A-B are as they were.
  xtest_keys(d, {XK_Control_L, XK_z});
  WindowImage undone = last_picture(d, *win, [&](const WindowImage& s) {
    for (double t = 0; t <= 1; t += 0.02)
      if (!near(along(s, t), along(*before, t), 8)) return false;
    return true;
  });
  ASSERT_TRUE(undone);
  for (double t = 0; t <= 1; t += 0.02)
    EXPECT_TRUE(near(along(undone, t), along(*before, t), 8)) << "not restored at " << t << " of A-B";
  XCloseDisplay(d);
}

}  // namespace
