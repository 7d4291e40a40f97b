// SIGTERM to the real program with unsaved changes: it writes the recovery draft and exits
// cleanly within seconds, instead of waiting behind the unsaved-changes prompt.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include "core/model/project.h"
#include "core/model/project_file.h"

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;

bool page_drawn(Display* d, Window w) {
  WindowImage img = grab_window(d, w);
  if (!img) return false;
  Rgb p = img.pixel((200 + (img.width - 302)) / 2 + 40, (46 + (img.height - 28)) / 2);
  return p.r * 3 + p.g * 6 + p.b > 1500;  // paper, not the dark canvas
}

TEST(RealWindow, SigtermWithUnsavedChangesLeavesADraftThatOpens) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  ASSERT_TRUE(has_xtest(d)) << "the X server lacks XTEST";

  const auto home = fresh_test_dir("signal_window");
  ChildProcess program = start_program(home);
  ASSERT_GT(program.pid, 0);
  std::optional<Window> win;
  ASSERT_TRUE(wait_until([&] { return (win = find_program_window(d, program.pid)).has_value(); }, 90))
      << "no window appeared";
  ASSERT_TRUE(wait_until([&] { return page_drawn(d, *win); }, 60)) << "no page on the canvas";

  // An unsaved change: the Guide tab's vertical mirror (places measured from the right edge),
  // clicked again until the title carries the unsaved mark.
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(d, *win, &a));
  bool unsaved = false;
  auto deadline = Clock::now() + std::chrono::seconds(60);
  while (!unsaved && Clock::now() < deadline) {
    xtest_click(d, *win, a.width - 42, 70, 150, 100);
    pause_ms(300);
    xtest_click(d, *win, a.width - 185, 275, 150, 100);
    unsaved = wait_until([&] { return window_title(d, *win).ends_with(" *"); }, 4);
  }
  ASSERT_TRUE(unsaved) << window_title(d, *win);

  ASSERT_EQ(kill(program.pid, SIGTERM), 0);
  std::optional<int> status = program.wait_for_exit(10);
  ASSERT_TRUE(status) << "still running 10 s after SIGTERM";
  EXPECT_EQ(*status, 0);
  auto draft = vx::load_project(home / "config" / "Vexlen" / "recovery.orrincomic");
  ASSERT_TRUE(draft.has_value()) << draft.error();
  ASSERT_FALSE(draft->pages.empty());
  EXPECT_EQ(draft->pages[0].perspective.symmetry, vx::SymmetryMode::VerticalMirror);
  XCloseDisplay(d);
}

}  // namespace
