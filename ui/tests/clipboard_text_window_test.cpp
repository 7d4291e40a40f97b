// The real program pastes text from a clipboard that xclip serves: bytes that are not valid
// UTF-8 arrive as U+FFFD in a plain-text element, and Ctrl+S writes them to the book's file.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <fstream>

#include "core/model/project_file.h"
#include "window_test_support.h"

namespace vx {
namespace {

using namespace window_testing;

TEST(ClipboardWindow, InvalidUtf8TextPastesWithReplacementCharacters) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  auto dir = fresh_test_dir("clipboard_text_window");
  auto book = dir / "pasted.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Pasted"), book));
  auto text = dir / "text.txt";
  std::ofstream(text, std::ios::binary) << "Hello \xFF\xFE world";
  ChildProcess program = start_program(dir / "home", ProgramStart{{book.string()}, {}, nullptr});
  ASSERT_GT(program.pid, 0);

  std::optional<Window> win;
  ASSERT_TRUE(wait_until([&] { return !program.running() || (win = find_program_window(d, program.pid)); }, 90));
  ASSERT_TRUE(win) << "no window appeared";
  ASSERT_TRUE(wait_until([&] { return window_title(d, *win) == "Vexlen — Pasted"; })) << window_title(d, *win);

  ChildProcess clip = offer_clipboard(text, "UTF8_STRING");
  ASSERT_TRUE(focus_window(*win));
  bool pasted = false;
  for (int attempt = 0; attempt < 5 && !pasted; ++attempt) {
    ASSERT_TRUE(send_keys("ctrl+v"));
    pasted = wait_until([&] { return window_title(d, *win) == "Vexlen — Pasted *"; }, 5);
  }
  ASSERT_TRUE(pasted) << window_title(d, *win);
  ASSERT_TRUE(send_keys("ctrl+s"));
  ASSERT_TRUE(wait_until([&] { return window_title(d, *win) == "Vexlen — Pasted"; })) << window_title(d, *win);
  auto saved = load_project(book);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  ASSERT_FALSE(saved->pages.at(0).elements.empty());
  EXPECT_EQ(saved->pages[0].elements.back().text, "Hello \uFFFD\uFFFD world");

  clip.stop();
  EXPECT_EQ(program.stop(), 0);
  XCloseDisplay(d);
}

}  // namespace
}  // namespace vx
