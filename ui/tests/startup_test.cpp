// Starts the real program the ways a user might outside a desktop session, and in a locale
// that is not UTF-8: it must say why it cannot run instead of running on without a window,
// and its window title must reach the window manager as UTF-8 whatever the locale.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;

TEST(Startup, WithoutADisplayItSaysSoAndExits) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  auto home = fresh_test_dir("startup_no_display");
  struct Case {
    const char* what;
    std::vector<std::string> env;
    const char* reason;
  } cases[] = {
      {"no display", {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
      {"a display that is not there", {"DISPLAY=:4711", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"},
       "the display \":4711\" could not be opened"},
  };
  for (const auto& c : cases) {
    int err = -1;
    ChildProcess program = start_program(home, {.env = c.env, .stderr_fd = &err});
    ASSERT_GT(program.pid, 0);
    std::string text;
    auto read_err = [&] {
      char buf[512];
      for (ssize_t n; (n = read(err, buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
    };
    // It must end by itself; one that is still running after a minute has no window to show.
    std::optional<int> status;
    wait_until(
        [&] {
          read_err();
          return (status = program.wait_for_exit(0)).has_value();
        },
        60);
    read_err();
    close(err);
    ASSERT_TRUE(status) << c.what << ": still running without a window";
    EXPECT_GT(*status, 0) << c.what << ": it did not exit with a failure status";
    EXPECT_NE(text.find("Vexlen needs a graphical display"), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find(c.reason), std::string::npos) << c.what << ": " << text;
  }
}

TEST(Startup, TheTitleIsUtf8InTheCLocale) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  ChildProcess program = start_program(fresh_test_dir("startup_c_locale"), {.env = {"LC_ALL=C", "LANG=C"}});
  ASSERT_GT(program.pid, 0);
  const std::string want = "Vexlen \xE2\x80\x94 Aerolark";  // the dash is U+2014
  std::string title;
  wait_until(
      [&] {
        if (!program.running()) return true;  // checked below
        auto win = find_program_window(d, program.pid);
        return win && (title = window_title(d, *win)) == want;
      },
      90);
  ASSERT_TRUE(program.running()) << "the program ended before showing its window";
  EXPECT_EQ(title.empty() ? "(no UTF-8 _NET_WM_NAME)" : title, want);
  program.stop();
  XCloseDisplay(d);
}

}  // namespace
