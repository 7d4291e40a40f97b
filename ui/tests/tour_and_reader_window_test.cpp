// The real program under X: the screenshot tour leaves its six pictures and no preferences
// behind, and the top bar's Reader button turns the window into the reader.
#include <gtest/gtest.h>  // before Xlib, whose macros (None, Bool) it would trip on

#include <fstream>

#include "window_test_support.h"

namespace {

using namespace vx::window_testing;
namespace fs = std::filesystem;

const char* const TOUR_FILES[] = {"01_vexlen_ostrane_charcoal.png", "02_vexlen_harbor_lefthand_fill.png",
                                  "03_vexlen_333_layouts.png",      "04_vexlen_300_balloons.png",
                                  "05_vexlen_bookshelf_library.png", "06_vexlen_export_modal.png"};

const Rgb PANEL{0x29, 0x2D, 0x32}, READER_AREA{18, 20, 24};
// Buttons at rest in the dark theme, enabled and disabled (drawn at 0.6 over the panel).
const Rgb BUTTON{0x3D, 0x43, 0x4B}, BUTTON_DISABLED{53, 58, 65};

// The top bar's buttons, left to right, as [x0, x1) spans on the row where their fills
// show most (a row above the labels).
std::pair<int, std::vector<Span>> top_bar_buttons(const WindowImage& s) {
  auto is_button = [](Rgb p) { return near(p, BUTTON, 4) || near(p, BUTTON_DISABLED, 4); };
  int best_row = 0;
  size_t best = 0;
  for (int y = 4; y < 42; ++y) {
    size_t n = 0;
    for (int x = 0; x < s.width; ++x) n += is_button(s.pixel(x, y));
    if (n > best) best = n, best_row = y;
  }
  return {best_row, row_spans(s, best_row, 0, s.width, is_button, 16)};
}

bool reader_shown(const WindowImage& s) {
  // The dark page area beside the page, where the editor has its tool rail; the top panel.
  return near(s.pixel(s.width / 30, s.height / 2), READER_AREA) && near(s.pixel(s.width / 2, 8), PANEL);
}

TEST(RealWindowTour, SmokeScreenshotsLeaveSixPicturesAndNoPreferences) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  XCloseDisplay(d);
  fs::path home = fresh_test_dir("tour_window_home"), shots = fresh_test_dir("tour_window_shots");

  ChildProcess program = start_program(home, {.args = {"--smoke-screenshots", shots.string()}});
  ASSERT_GT(program.pid, 0);
  auto status = program.wait_for_exit(150);
  ASSERT_TRUE(status) << "the tour did not close the program";
  EXPECT_EQ(*status, 0) << "it did not exit cleanly";

  for (const char* name : TOUR_FILES) {
    std::ifstream in(shots / name, std::ios::binary);
    std::vector<unsigned char> head(24);
    ASSERT_TRUE(in.read(reinterpret_cast<char*>(head.data()), 24)) << name << " missing or short";
    const unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(SIGNATURE, SIGNATURE + 8, head.begin())) << name;
    auto be32 = [&](int at) { return head[at] << 24 | head[at + 1] << 16 | head[at + 2] << 8 | head[at + 3]; };
    EXPECT_GE(be32(16), 1000) << name << ": the whole window";
    EXPECT_GE(be32(20), 600) << name;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(shots), {}), 6);
  // Nowhere among its settings, data and cache folders.
  for (const auto& entry : fs::recursive_directory_iterator(home))
    EXPECT_NE(entry.path().filename(), "prefs.json") << "the tour wrote " << entry.path();
}

TEST(RealWindowReader, TheReaderButtonShowsTheReader) {
  ASSERT_NE(std::getenv("VX_PROGRAM"), nullptr) << "VX_PROGRAM names the vexlen binary";
  Display* d = open_display();
  ASSERT_NE(d, nullptr) << "no X display (make test runs this under Xvfb)";
  if (!has_xtest(d)) {
    XCloseDisplay(d);
    FAIL() << "the X server has no XTest";
  }
  ChildProcess program = start_program(fresh_test_dir("reader_window"));
  ASSERT_GT(program.pid, 0);

  std::optional<Window> win;
  wait_until([&] { return (win = find_program_window(d, program.pid)).has_value(); }, 90);
  ASSERT_TRUE(win.has_value()) << "no window appeared";
  // Library, New, Open, Save, Undo, Redo, 333 Layouts, 300 Balloons, then Reader.
  auto editor = wait_for_image(
      d, *win,
      [](const WindowImage& s) {
        return near(s.pixel(s.width / 2, 8), PANEL) && top_bar_buttons(s).second.size() >= 9;
      },
      30);
  std::string missing;
  if (!editor) {
    missing = "the top bar shows no row of buttons with a Reader button";
  } else {
    auto [row, spans] = top_bar_buttons(*editor);
    EXPECT_FALSE(reader_shown(*editor));
    xtest_click(d, *win, spans[8].middle(), row);
    EXPECT_TRUE(wait_for_image(d, *win, reader_shown, 30).has_value()) << "the reader did not appear";
    xtest_keys(d, {XK_Escape}, 100);
    EXPECT_TRUE(wait_for_image(d, *win, [](const WindowImage& s) { return !reader_shown(s); }, 30).has_value())
        << "Escape did not return to the editor";
  }

  EXPECT_EQ(program.stop(30), 0) << "it did not exit cleanly";
  XCloseDisplay(d);
  if (!missing.empty()) ADD_FAILURE() << missing;
}

}  // namespace
