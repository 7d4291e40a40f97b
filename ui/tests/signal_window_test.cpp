// SIGTERM to the real program with unsaved changes: it writes the recovery draft and exits
// cleanly within seconds, instead of waiting behind the unsaved-changes prompt or an open
// file dialog.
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

// The program on a book with an unsaved change: the Guide tab's vertical mirror (places
// measured from the right edge), clicked again until the title carries the unsaved mark.
struct UnsavedProgram {
  ChildProcess program;
  Window window = 0;
};

void start_unsaved_program(Display* d, const std::filesystem::path& home, UnsavedProgram& out) {
  out.program = start_program(home);
  ASSERT_GT(out.program.pid, 0);
  std::optional<Window> win;
  ASSERT_TRUE(wait_until([&] { return (win = find_program_window(d, out.program.pid)).has_value(); }, 90))
      << "no window appeared";
  ASSERT_TRUE(wait_until([&] { return page_drawn(d, *win); }, 60)) << "no page on the canvas";
  out.window = *win;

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
}

// SIGTERM, then the exit within `seconds` and a draft that opens with the change in it.
void expect_exit_with_draft(UnsavedProgram& p, const std::filesystem::path& home, double seconds) {
  ASSERT_EQ(kill(p.program.pid, SIGTERM), 0);
  std::optional<int> status = p.program.wait_for_exit(seconds);
  ASSERT_TRUE(status) << "still running " << seconds << " s after SIGTERM";
  EXPECT_EQ(*status, 0);
  auto draft = vx::load_project(home / "config" / "Vexlen" / "recovery.orrincomic");
  ASSERT_TRUE(draft.has_value()) << draft.error();
  ASSERT_FALSE(draft->pages.empty());
  EXPECT_EQ(draft->pages[0].perspective.symmetry, vx::SymmetryMode::VerticalMirror);
}

Display* test_display() {
  if (!std::getenv("VX_PROGRAM")) return nullptr;
  Display* d = XOpenDisplay(nullptr);
  if (d && !has_xtest(d)) {
    XCloseDisplay(d);
    return nullptr;
  }
  return d;
}

TEST(RealWindow, SigtermWithUnsavedChangesLeavesADraftThatOpens) {
  Display* d = test_display();
  ASSERT_NE(d, nullptr) << "VX_PROGRAM names the vexlen binary, and an X server with XTEST is needed "
                           "(make test runs this under Xvfb)";
  const auto home = fresh_test_dir("signal_window");
  UnsavedProgram p;
  start_unsaved_program(d, home, p);
  if (!HasFatalFailure()) expect_exit_with_draft(p, home, 10);
  XCloseDisplay(d);
}

// The open dialog waits inside GTK, out of the frame loop's reach: the signal cancels it, and
// the frame after it writes the draft and ends the program.
TEST(RealWindow, SigtermDuringTheOpenDialogLeavesADraftThatOpens) {
  Display* d = test_display();
  ASSERT_NE(d, nullptr) << "VX_PROGRAM names the vexlen binary, and an X server with XTEST is needed "
                           "(make test runs this under Xvfb)";
  const auto home = fresh_test_dir("signal_dialog_window");
  UnsavedProgram p;
  start_unsaved_program(d, home, p);
  if (!HasFatalFailure()) {
    tolerate_vanished_windows();
    // Ctrl+O asks about the unsaved change first; its "Don't Save" (left of the middle, below
    // it, where the prompt stands centred in the window) opens the dialog. Both again while no
    // dialog came: a press may land before the window has the keys.
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(d, p.window, &a));
    std::optional<Window> dialog;
    auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!dialog && Clock::now() < deadline) {
      XSetInputFocus(d, p.window, RevertToParent, CurrentTime);
      XSync(d, False);
      xtest_keys(d, {XK_Control_L, XK_o});
      pause_ms(800);
      xtest_click(d, p.window, a.width / 2 - 51, a.height / 2 + 23, 200, 150);
      wait_until([&] { return (dialog = find_other_window(d, p.program.pid, p.window)).has_value(); }, 5);
    }
    ASSERT_TRUE(dialog) << "no open dialog";
    pause_ms(500);  // the dialog settled into its own loop
    expect_exit_with_draft(p, home, 5);
  }
  XCloseDisplay(d);
}

}  // namespace
