// Starts the real program in a real window on the X display and reads the window's pixels:
// the sample book's first page must be drawn on the canvas, inside the editor's panels.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <set>

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;

// What the middle of the canvas shows: the share of sample points lighter than the dark
// canvas and the page's shadow on it, and how many colours they hold (a picture, not a flat
// rectangle).
struct CanvasLook {
  bool panels_drawn = false;
  double page_share = 0;
  size_t distinct = 0;
};

CanvasLook look_at(const WindowImage& img) {
  const int w = img.width, h = img.height;
  const Rgb PANEL{0x29, 0x2D, 0x32};
  CanvasLook look;
  // The top bar over the full width, the status line at the bottom of the middle.
  look.panels_drawn = near(img.pixel(w / 2, 20), PANEL) && near(img.pixel(w / 2, h - 10), PANEL);
  // The canvas lies between the tool rail and page strip (200 points) and the inspector (302).
  int cx = (200 + (w - 302)) / 2, cy = (46 + (h - 28)) / 2;
  int hits = 0, total = 0;
  std::set<int> colours;
  for (int dy = -280; dy <= 280; dy += 20)
    for (int dx = -180; dx <= 180; dx += 20) {
      Rgb p = img.pixel(cx + dx, cy + dy);
      ++total;
      if (p.r * 3 + p.g * 6 + p.b > 800) ++hits;  // luma above 80; the canvas is about 40
      colours.insert((p.r >> 3) << 10 | (p.g >> 3) << 5 | (p.b >> 3));
    }
  look.page_share = double(hits) / total;
  look.distinct = colours.size();
  return look;
}

TEST(RealWindow, ShowsTheSamplePageOnTheCanvas) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";

  // A settings folder of its own: no preferences, no recovery draft.
  ChildProcess program = start_program(fresh_test_dir("real_window"));
  ASSERT_GT(program.pid, 0);

  std::optional<Window> win;
  CanvasLook look;
  wait_until(
      [&] {
        if (!program.running()) return true;  // checked below
        if (!win) win = find_program_window(d, program.pid);
        if (!win) return false;
        WindowImage img = grab_window(d, *win);
        if (!img) return false;
        look = look_at(img);
        return look.panels_drawn && look.page_share > 0.8 && look.distinct >= 8;
      },
      90);
  ASSERT_TRUE(program.running()) << "the program ended before showing its window";
  EXPECT_TRUE(win.has_value()) << "no window appeared";
  EXPECT_TRUE(look.panels_drawn) << "the panels are not drawn";
  EXPECT_GT(look.page_share, 0.8) << "the middle of the canvas does not show the page";
  EXPECT_GE(look.distinct, 8u) << "the page area is nearly flat: the page's picture is missing";

  // A close request on a book without changes ends the program at once, cleanly.
  EXPECT_EQ(program.stop(), 0) << "it did not exit cleanly";
  XCloseDisplay(d);
}

// The share of sample points in a window rectangle lighter than the dark panels around it.
double light_share(const WindowImage& img, int x0, int y0, int x1, int y1) {
  int hits = 0, total = 0;
  for (int y = y0; y < y1; y += 6)
    for (int x = x0; x < x1; x += 6) {
      Rgb p = img.pixel(x, y);
      ++total;
      if (p.r * 3 + p.g * 6 + p.b > 800) ++hits;
    }
  return total ? double(hits) / total : 0;
}

// A balloon inserted from the browser changes the page while the frame that draws the canvas
// and the page strip is under way: the page's textures are replaced mid-frame, and that frame
// and the next must still draw the page (a texture deleted too soon drew the font atlas in its
// place, dark with white glyphs, until the next input).
TEST(RealWindow, APageChangedMidFrameStillShowsThePage) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  ChildProcess program = start_program(fresh_test_dir("page_changed_mid_frame"));
  ASSERT_GT(program.pid, 0);
  std::optional<Window> win;
  ASSERT_TRUE(wait_until([&] { return program.running() && (win = find_program_window(d, program.pid)); }, 90));

  // The first page's thumbnail in the page strip (window points, a 1440 x 900 window).
  auto thumbnail_light = [&](const WindowImage& img) { return light_share(img, 74, 93, 182, 237); };
  ASSERT_TRUE(wait_for_image(d, *win, [&](const WindowImage& img) { return thumbnail_light(img) > 0.6; }, 90))
      << "the page strip never showed the first page";

  // "300 Balloons" in the top bar, then the browser's first card once its picture is drawn.
  const int card_x = 435, card_y = 306;
  ASSERT_TRUE(click_at(*win, 564, 23, 300));  // hovered first, as a hand would
  auto card_drawn = [&](const WindowImage& img) {
    return light_share(img, card_x - 30, card_y - 20, card_x + 30, card_y + 20) > 0.5;
  };
  ASSERT_TRUE(wait_for_image(d, *win, card_drawn, 60)) << "the balloon browser did not show its first picture";
  ASSERT_TRUE(click_at(*win, card_x, card_y));  // press and release in one go

  // No further input: what the program draws of itself must show the page again, well before
  // any timer of its own would draw another frame.
  std::optional<WindowImage> after = wait_for_image(
      d, *win, [&](const WindowImage& img) { return thumbnail_light(img) > 0.6; }, 3);
  EXPECT_TRUE(after.has_value()) << "the page strip shows something else than the page after the insert: "
                                 << thumbnail_light(grab_window(d, *win)) << " of it is light";

  program.kill_now();  // the book has unsaved changes: a close would wait for the prompt
  XCloseDisplay(d);
}

}  // namespace
