/*
 * Draws the tool rail in whole editor frames and checks what its buttons do and where they stand.
 * The tests set fields of the app directly, draw a frame or press a widget by its label, then read
 * the app's state or the rectangle recorded for that widget. Positions come from the last drawn
 * frame, so a changed setting needs a new frame before drawn() is asked.
 */
#include <gtest/gtest.h>

#include "ui/app/chrome_test_support.h"

namespace vx {
namespace {

using ToolRail = testing::ChromeTest;

TEST_F(ToolRail, EachButtonPicksItsToolAndOnlyBrushToolsSetTheTip) {
  struct Case {
    const char* label;
    Tool tool;
    BrushTip tip;  // Fountain: left as it was
  } cases[] = {
      {"Sel", Tool::Select, BrushTip::Fountain},     {"Pen", Tool::InkPen, BrushTip::Pen},
      {"Pcl", Tool::Pencil, BrushTip::Pencil},       {"Mrk", Tool::Marker, BrushTip::Marker},
      {"Fill", Tool::FloodFill, BrushTip::Fountain}, {"Ers", Tool::Eraser, BrushTip::Eraser},
      {"Las", Tool::Lasso, BrushTip::Fountain},      {"Shp", Tool::Shape, BrushTip::Fountain},
      {"Eye", Tool::Eyedropper, BrushTip::Fountain}, {"Msk", Tool::MaskBrush, BrushTip::Fountain},
  };
  app.project.protected_from_changes = true;  // tools switch on a protected book too
  ui.frame(app);
  // Cleared after the first frame, so that the check at the end speaks only of the presses.
  app.dirty = false;
  for (const auto& c : cases) {
    // Each case starts from another tool than its own, so a press that did nothing would fail.
    // Select starts from InkPen, the others from Select.
    app.current_tool = c.tool == Tool::Select ? Tool::InkPen : Tool::Select;
    app.brush.tip = BrushTip::Fountain;
    ASSERT_TRUE(press(c.label)) << c.label;
    EXPECT_EQ(app.current_tool, c.tool) << c.label;
    EXPECT_EQ(app.brush.tip, c.tip) << c.label;
  }
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.dirty);
}

TEST_F(ToolRail, ButtonsStandInRailOrderWithShapeBeforeEyedropper) {
  ui.frame(app);
  const char* order[] = {"Sel", "Pen", "Pcl", "Mrk", "Fill", "Ers", "Las", "Shp", "Eye", "Msk",
                         "+Pnl", "+Bub", "+Cap", "+SFX", "+Txt", "+Art", "##ink_swatch"};
  float last_y = -1;
  for (const char* label : order) {
    const ProbedWidget* w = drawn(label);
    ASSERT_TRUE(w) << label;
    EXPECT_GT(w->min.y, last_y) << label;
    last_y = w->min.y;
  }
  EXPECT_FLOAT_EQ(drawn("Sel")->max.x - drawn("Sel")->min.x, 46);
  EXPECT_FLOAT_EQ(drawn("Sel")->max.y - drawn("Sel")->min.y, 30);
  EXPECT_FLOAT_EQ(drawn("+Art")->max.y - drawn("+Art")->min.y, 28);
}

TEST_F(ToolRail, SwatchIsOpaqueInkAndOpensTheBrushTab) {
  app.brush.color_hex = "#11223344";  // a translucent ink
  ui.frame(app);
  const ProbedWidget* swatch = drawn("##ink_swatch");
  ASSERT_TRUE(swatch);
  bool opaque_fill = false;
  // The fill is looked for in the vertices of the finished frame: one with the ink's red, green
  // and blue at full alpha, horizontally inside the swatch, is enough. The 0x44 alpha of the
  // colour text must not reach it.
  ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
      if (v.col == IM_COL32(0x11, 0x22, 0x33, 0xFF) && v.pos.x > swatch->min.x && v.pos.x < swatch->max.x)
        opaque_fill = true;
  EXPECT_TRUE(opaque_fill);
  ASSERT_TRUE(press("##ink_swatch"));
  EXPECT_EQ(app.inspector_tab, InspectorTab::Brush);
}

TEST_F(ToolRail, StandsOnEitherSide) {
  ui.frame(app);
  EXPECT_LT(drawn("Sel")->max.x, 58);
  app.tools_on_right = true;
  ui.frame(app);
  // In a window 1440 wide, a 58-point rail on the right begins at 1382.
  EXPECT_GT(drawn("Sel")->min.x, 1440 - 58);
  // The press shows that the buttons take clicks at their new place too.
  ASSERT_TRUE(press("Pcl"));
  EXPECT_EQ(app.current_tool, Tool::Pencil);
}

}  // namespace
}  // namespace vx
