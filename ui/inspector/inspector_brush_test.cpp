#include "ui/inspector/inspector_test_support.h"

namespace vx {
namespace {

using BrushTab = testing::InspectorTest;

TEST_F(BrushTab, TipChoosesItsToolAndIsSavedInThePreferences) {
  struct Case {
    const char* label;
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
  ASSERT_TRUE(click("fill_src_cb"));
  ASSERT_TRUE(click("Current Layer Only"));
  EXPECT_EQ(app.fill_source, FillSource::Current);
  EXPECT_EQ(load_prefs().fill_source, FillSource::Current);

  std::filesystem::remove(settings / "prefs.json");
  ASSERT_TRUE(click("Oval"));
  EXPECT_EQ(app.quick_shape, QuickShape::Oval);
  EXPECT_FALSE(std::filesystem::exists(settings / "prefs.json"));
}

TEST_F(BrushTab, SlidersHoldStoredValuesWithoutWritingThem) {
  app.brush.size = 500;
  show(InspectorTab::Brush);
  EXPECT_EQ(app.brush.size, 500);
  drag("Size##brush_size", -30, 3, 0.55f);  // the rectangle holds the label too
  EXPECT_LE(app.brush.size, 120);
  EXPECT_EQ(load_prefs().brush.size, app.brush.size);
}

}  // namespace
}  // namespace vx
