// Starts the real program in a real window, clicks the inspector's Guide tab and then its
// vertical mirror with the X test extension, and reads the window's pixels: the mirror's axis
// must appear down the middle of the page on the canvas.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;

// Rows of the page's middle third in which the vertical line through the canvas centre shows
// the mirror's teal (green and blue well above red; the paper has red highest), as a share.
double axis_share(Display* d, Window w) {
  WindowImage img = grab_window(d, w);
  if (!img) return 0;
  // The canvas lies between the tool rail and page strip (200 points) and the inspector (302).
  int mid = (200 + (img.width - 302)) / 2, cy = (46 + (img.height - 28)) / 2;
  int rows = 0, hits = 0;
  for (int y = cy - 150; y <= cy + 150; y += 6) {
    ++rows;
    for (int x = mid - 4; x <= mid + 4; ++x) {
      Rgb p = img.pixel(x, y);
      if (p.g - p.r > 20 && p.b - p.r > 10) {
        ++hits;
        break;
      }
    }
  }
  return double(hits) / rows;
}

bool page_drawn(Display* d, Window w) {
  WindowImage img = grab_window(d, w);
  if (!img) return false;
  Rgb p = img.pixel((200 + (img.width - 302)) / 2 + 40, (46 + (img.height - 28)) / 2);
  return p.r * 3 + p.g * 6 + p.b > 1500;  // paper, not the dark canvas
}

TEST(RealWindow, GuideMirrorShowsItsAxisOnTheCanvas) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  ASSERT_TRUE(has_xtest(d)) << "the X server lacks XTEST";

  ChildProcess program = start_program(fresh_test_dir("guide_click_window"));
  ASSERT_GT(program.pid, 0);
  std::optional<Window> win;
  bool up = wait_until(
      [&] {
        if (!program.running()) return true;  // ended: checked below
        if (!win) win = find_program_window(d, program.pid);
        return win.has_value();
      },
      90);
  ASSERT_TRUE(up && win) << "no window appeared";
  // The first frames: the page fitted and drawn (light paper in the middle of the canvas).
  wait_until([&] { return page_drawn(d, *win); }, 60);
  double before = axis_share(d, *win);

  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, *win, &a));
  // Places measured from the right edge: the Guide tab, then the "Mir X" choice of its card.
  // Both clicks choose what they choose again when repeated, so a click the busy program
  // missed is simply made once more.
  auto click = [&](int x, int y) {
    xtest_click(d, *win, x, y, 150, 100);
    pause_ms(300);  // the tab's card drawn before the next click
  };
  double after = 0;
  auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    click(a.width - 42, 70);
    click(a.width - 185, 275);
    if (wait_until([&] { return (after = axis_share(d, *win)) > 0.9; }, 4)) break;
  }
  EXPECT_LT(before, 0.3) << "the axis was there before the click";
  EXPECT_GT(after, 0.9) << "no mirror axis down the middle of the page";

  // The book now has unsaved changes, so a close request would wait for the prompt.
  program.kill_now();
  XCloseDisplay(d);
}

}  // namespace
