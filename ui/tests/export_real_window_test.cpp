// The real program in a real window publishes a book: Ctrl+E opens the export window, its
// button asks for the output file through the desktop's save dialog, and the PDF written
// has the book's pages (read back with pdfinfo). A second export is cut short by SIGTERM:
// the program, its worker still rendering, ends cleanly with status 0.
//
// Needs an X display with xdotool; without the desktop's file dialog in this build the
// dialog part is skipped, and SIGTERM with the export window open is still tested.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <cstdio>

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;

struct Point {
  int x, y;
};

// Where the window's accent-filled button is: the first row, from the window's middle down,
// with a run of at least 120 pixels of the accent colour (selected entries are narrower).
std::optional<Point> find_export_button(Display* d, Window w) {
  WindowImage img = grab_window(d, w);
  if (!img) return std::nullopt;
  const Rgb ACCENT{0xF2, 0xA2, 0x1B};
  auto accent = [&](Rgb p) { return near(p, ACCENT, 4); };
  int cx = img.width / 2, cy = img.height / 2;
  for (int y = cy - 250; y < cy + 300 && y < img.height; ++y)
    for (Span run : row_spans(img, y, cx - 320, cx + 320, accent, 120)) return Point{run.from + 59, y + 4};
  return std::nullopt;
}

std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

class ExportRealWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
    d_ = open_display();
    ASSERT_NE(d_, nullptr) << "no X display (make test runs this under Xvfb)";
    ASSERT_EQ(run_command({"sh", "-c", "command -v xdotool >/dev/null 2>&1"}), 0) << "xdotool is not installed";
    root_ = fresh_test_dir("export_real_window");
  }
  void TearDown() override {
    program_.kill_now();
    if (d_) XCloseDisplay(d_);
  }

  void start() {
    program_ = start_program(root_);
    ASSERT_GT(program_.pid, 0);
    std::optional<Window> found;
    ASSERT_TRUE(wait_until([&] { return (found = find_program_window(d_, program_.pid)).has_value(); }, 90))
        << "no window appeared";
    window_ = *found;
    pause_ms(1000);  // the first frames
  }

  // Ctrl+E, then the export button of the window it opens.
  std::optional<Point> open_export_window() {
    if (!focus_window(window_) || !send_keys("ctrl+e")) return std::nullopt;
    std::optional<Point> button;
    wait_until([&] { return (button = find_export_button(d_, window_)).has_value(); }, 20);
    return button;
  }

  // The program's save dialog: any other window of it.
  std::optional<Window> dialog(double seconds) {
    std::optional<Window> found;
    wait_until([&] { return (found = find_other_window(d_, program_.pid, window_)).has_value(); }, seconds);
    return found;
  }

  void answer(Window dialog, const std::filesystem::path& file) {
    ASSERT_TRUE(focus_window(dialog));
    ASSERT_TRUE(send_keys("ctrl+a"));
    ASSERT_TRUE(type_text(file.string()));
    ASSERT_TRUE(send_keys("Return"));
  }

  Display* d_ = nullptr;
  std::filesystem::path root_;
  ChildProcess program_;
  Window window_ = 0;
};

TEST_F(ExportRealWindow, CtrlEExportsAPdfAndSigtermDuringAnExportExitsCleanly) {
  start();
  auto button = open_export_window();
  ASSERT_TRUE(button) << "Ctrl+E showed no export window with its button";
  ASSERT_TRUE(click_at(window_, button->x, button->y));
  auto first = dialog(10);
  if (!first) {
    // Leaving with the export window open must still be clean.
    EXPECT_EQ(program_.stop(), 0) << "it did not exit cleanly";
    FAIL() << "no save dialog appeared";
  }
  auto pdf = root_ / "sample.pdf";
  answer(*first, pdf);
  ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(pdf); }, 120)) << "no PDF was written";
  std::string info = run_output("pdfinfo '" + pdf.string() + "' 2>&1");
  EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;

  // Again (the result line has pushed the button down), and SIGTERM while the worker renders.
  pause_ms(1000);
  button = find_export_button(d_, window_);
  ASSERT_TRUE(button) << "the export button went away";
  ASSERT_TRUE(click_at(window_, button->x, button->y));
  auto second = dialog(10);
  ASSERT_TRUE(second) << "no save dialog the second time";
  answer(*second, root_ / "cut_short.pdf");
  // The dialog gone, the export has started in that same frame.
  ASSERT_TRUE(wait_until([&] { return !dialog(0); }, 20)) << "the dialog stayed";
  int status = program_.stop();
  RecordProperty("cut_short", std::filesystem::exists(root_ / "cut_short.pdf") ? "no" : "yes");
  EXPECT_EQ(status, 0) << "it did not exit cleanly";
}

}  // namespace
