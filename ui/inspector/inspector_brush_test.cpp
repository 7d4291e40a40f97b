/*
 * Drives the Brush tab through whole frames with simulated clicks, drags and typing, then compares
 * the live brush with what load_prefs reads back. Widgets are found by the label or name they were
 * drawn with. Whether something was written is tested by deleting prefs.json and looking for it
 * again after a frame.
 */
#include "ui/inspector/inspector_test_support.h"

namespace vx {
namespace {

using BrushTab = testing::InspectorTest;

TEST_F(BrushTab, TipChoosesItsToolAndIsSavedInThePreferences) {
  struct Case {
    const char* label;
    // The starting tool differs from the expected one in each row, so a click that leaves the tool
    // alone cannot pass.
    Tool before, tool;
    BrushTip tip;
  } cases[] = {
      {"Sketch Pencil", Tool::InkPen, Tool::Pencil, BrushTip::Pencil},
      {"Watercolor", Tool::Marker, Tool::InkPen, BrushTip::Watercolor},
      {"Eraser", Tool::Select, Tool::Eraser, BrushTip::Eraser},
  };
  show(InspectorTab::Brush);
  for (const auto& c : cases) {
    app.current_tool = c.before;
    ASSERT_TRUE(click(c.label)) << c.label;
    EXPECT_EQ(app.current_tool, c.tool) << c.label;
    EXPECT_EQ(app.brush.tip, c.tip) << c.label;
    EXPECT_EQ(load_prefs().brush.tip, c.tip) << c.label;
  }
  // Brush choices must neither mark the book changed nor add an undo step.
  EXPECT_FALSE(app.dirty);
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(BrushTab, TipNamesAreChineseOnlyInBothChineseScripts) {
  struct Case {
    UiLanguage lang;
    const char* shown;
  } cases[] = {{0, "Ink Pen"}, {1, "钢笔墨线"}, {2, "钢笔墨线"}, {3, "Ink Pen"}, {5, "Ink Pen"}};
  for (const auto& c : cases) {
    app.ui_lang = c.lang;
    show(InspectorTab::Brush);
    EXPECT_NE(ui.probe.find(c.shown), nullptr) << int(c.lang);
  }
}

TEST_F(BrushTab, SwatchHexAndCmykKeepColourAndCmykTogether) {
  show(InspectorTab::Brush);
  ASSERT_TRUE(click("ink #000000"));
  EXPECT_EQ(app.brush.color_hex, "#000000");
  EXPECT_EQ(std::vector<float>(app.ink_cmyk, app.ink_cmyk + 4), (std::vector<float>{0, 0, 0, 1}));
  EXPECT_EQ(load_prefs().brush.color_hex, "#000000");

  // Emptied so that the typed text is the whole colour, then drawn once so that the field shows it
  // empty.
  app.brush.color_hex.clear();
  ui.frame(app);
  type_into("##ink_hex", "#FF0000");
  EXPECT_EQ(app.brush.color_hex, "#FF0000");
  EXPECT_EQ(std::vector<float>(app.ink_cmyk, app.ink_cmyk + 4), (std::vector<float>{0, 1, 1, 0}));

  // K dragged to its end gives black whatever C, M and Y are.
  drag("K##ink_k", 400, 4);
  EXPECT_EQ(app.ink_cmyk[3], 1.0f);
  EXPECT_EQ(app.brush.color_hex, "#000000");
  EXPECT_EQ(app.ink_cmyk[1], 1.0f);  // the other sliders keep their values
  EXPECT_EQ(load_prefs().brush.color_hex, "#000000");
}

TEST_F(BrushTab, FillBoundaryIsSavedAtOnceQuickShapeNever) {
  show(InspectorTab::Brush);
  // The entries exist only while the list is open, so it is opened first.
  ASSERT_TRUE(click("fill_src_cb"));
  ASSERT_TRUE(click("Current Layer Only"));
  EXPECT_EQ(app.fill_source, FillSource::Current);
  EXPECT_EQ(load_prefs().fill_source, FillSource::Current);

  // With the file gone, its absence after the click proves that the shape was not saved.
  std::filesystem::remove(settings / "prefs.json");
  ASSERT_TRUE(click("Oval"));
  EXPECT_EQ(app.quick_shape, QuickShape::Oval);
  EXPECT_FALSE(std::filesystem::exists(settings / "prefs.json"));
}

TEST_F(BrushTab, SlidersHoldStoredValuesWithoutWritingThem) {
  app.brush.size = 500;
  show(InspectorTab::Brush);
  // Drawing the slider alone must not pull 500 down to its upper end of 120; only the drag below
  // may.
  EXPECT_EQ(app.brush.size, 500);
  drag("Size##brush_size", -30, 3, 0.55f);  // the rectangle holds the label too
  EXPECT_LE(app.brush.size, 120);
  EXPECT_EQ(load_prefs().brush.size, app.brush.size);
}

// Held for a second or for ten: the file is written when the slider is let go and at most
// every few seconds meanwhile, and then holds what writing it on every frame would have.
TEST_F(BrushTab, ADraggedSliderWritesThePreferencesWhenLetGoAndNowAndThenMeanwhile) {
  // Eleven held frames of 0.1 seconds make 1.1 seconds, short of the 2 second limit, so nothing is
  // written. At one second a frame, a change is stamped, waits a frame and is written on the next,
  // about one write in three frames, which fits the 3 to 5 allowed.
  struct Case {
    double seconds_per_frame;
    int most_writes_held, least_writes_held;
  } cases[] = {{0.1, 0, 0}, {1.0, 5, 3}};
  const auto file = settings / "prefs.json";
  show(InspectorTab::Brush);
  for (const auto& c : cases) {
    const ProbedWidget* w = ui.probe.find("Size##brush_size");
    ASSERT_NE(w, nullptr);
    ImGuiIO& io = ImGui::GetIO();
    ImVec2 start(w->min.x + (w->max.x - w->min.x) * 0.6f, w->center().y);
    io.MousePos = start;
    ui.frame(app);
    io.MouseDown[0] = true;
    int writes = 0;
    for (int i = 0; i <= 10; ++i) {
      // Removed before each frame, so that the count takes in only what that frame wrote.
      std::filesystem::remove(file);
      io.MousePos = ImVec2(start.x + 4.0f * i, start.y);
      ui.clock.advance(c.seconds_per_frame);
      ui.frame_keeping_buttons(app);
      writes += std::filesystem::exists(file);
    }
    EXPECT_LE(writes, c.most_writes_held) << c.seconds_per_frame;
    EXPECT_GE(writes, c.least_writes_held) << c.seconds_per_frame;
    std::filesystem::remove(file);
    // Letting go leaves no widget active, so the waiting change is written however short the wait
    // was.
    io.MouseDown[0] = false;
    ui.frame_keeping_buttons(app);
    ASSERT_TRUE(std::filesystem::exists(file)) << "written when let go";
    // Makes sure the drag moved the size at all; otherwise the comparisons below would prove
    // little.
    EXPECT_NE(app.brush.size, BrushProfile::create_default().size);
    EXPECT_EQ(load_prefs().brush, app.brush);
    EXPECT_EQ(load_prefs(), app.prefs);
    std::filesystem::remove(file);
    ui.frame(app);
    EXPECT_FALSE(std::filesystem::exists(file)) << "written once";
    // Puts the default back so that the next case starts from the same size.
    app.brush.size = BrushProfile::create_default().size;
    ui.frame(app);
  }
}

}  // namespace
}  // namespace vx
