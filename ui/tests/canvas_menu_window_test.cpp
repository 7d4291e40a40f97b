// The canvas menu in the real program, driven with XTest as a quick hand does it: a right
// click whose press and release arrive together opens the menu, and a single pointer motion
// onto "Zoom" opens its submenu, with no further input. Each waits on the frame loop alone.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;

TEST(RealWindowCanvasMenu, AQuickRightClickOpensTheMenuAndOneMotionOpensZoom) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  ASSERT_TRUE(has_xtest(d)) << "the X server lacks XTest";

  ChildProcess program = start_program(fresh_test_dir("canvas_menu_window"));
  ASSERT_GT(program.pid, 0);
  std::optional<Window> win;
  wait_until([&] { return !program.running() || (win = find_program_window(d, program.pid)); }, 90);
  ASSERT_TRUE(program.running()) << "the program ended before showing its window";
  ASSERT_TRUE(win) << "no window appeared";

  // A point on the sample's page, left of the middle of the canvas, so that the menu and its
  // submenu open over the page's artwork.
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, *win, &a));
  const int px = (200 + a.width - 302) / 2 - 150, py = (46 + a.height - 28) / 2 - 80;
  auto bright = [](Rgb p) { return p.r + p.g + p.b > 300; };
  ASSERT_TRUE(wait_for_image(d, *win, [&](const WindowImage& s) { return bright(s.at(px - 5, py - 5)); }, 60))
      << "the page never showed at the click point";
  pause_ms(1500);  // the program settled and asleep

  XSetInputFocus(d, *win, RevertToParent, CurrentTime);
  move_pointer(d, *win, px, py);
  pause_ms(300);
  press_button(d, true, 3);
  press_button(d, false, 3);

  // The menu: its top-left corner at the click, one colour down its left margin.
  Rgb menu{};
  int bottom = 0, right = 0;
  auto menu_shown = [&](const WindowImage& s) {
    menu = s.at(px + 3, py + 3);
    if (bright(menu)) return false;
    auto same = [&](Rgb p) { return near(p, menu, 4); };
    auto down = column_spans(s, px + 3, py + 1, s.height, same, 60);
    auto across = row_spans(s, py + 3, px + 1, s.width, same, 60);
    if (down.empty() || across.empty() || down[0].from > py + 4 || across[0].from > px + 4) return false;
    bottom = down[0].to, right = across[0].to;
    return true;
  };
  auto shown = wait_for_image(d, *win, menu_shown, 10);
  ASSERT_TRUE(shown) << "a quick right click left the canvas menu closed";
  // Where the submenu will open: right of the menu, level with "Zoom", its last row.
  const int zoom_y = bottom - 16;
  auto submenu_area = [&](const WindowImage& s) {  // mostly the menu's colour, between its texts
    size_t area = 60 * 60;
    return s.count(menu, right + 10, zoom_y + 4, right + 70, zoom_y + 64, 4) > area * 6 / 10;
  };
  ASSERT_FALSE(submenu_area(*shown)) << "the submenu's place already looks like a menu";

  move_pointer(d, *win, px + 30, zoom_y);  // one motion, nothing after it
  EXPECT_TRUE(wait_for_image(d, *win, submenu_area, 10)) << "one motion onto Zoom left its submenu closed";
  XCloseDisplay(d);
}

}  // namespace
