#include "ui/canvas/canvas_menu.h"

#include <gtest/gtest.h>

#include "imgui_internal.h"  // which popups are shown
#include "ui/canvas/canvas_test_support.h"

namespace vx {
namespace {

// A window of the toolkit with these flags that was drawn, not hidden, in the last frame.
bool popup_shown(ImGuiWindowFlags flags) {
  for (const ImGuiWindow* w : GImGui->Windows)
    if ((w->Flags & flags) == flags && w->Active && !w->Hidden) return true;
  return false;
}

struct CanvasMenu : testing::CanvasFixture {};

// Each step as the shell's loop draws it: one pointer event, then frames until it sleeps.
TEST_F(CanvasMenu, TheZoomSubmenuOpensOnOneMotionAndItsEntriesApply) {
  ImGuiIO& io = ImGui::GetIO();
  move_to(screen({600, 900}));
  ui.frames_until_asleep(app);
  io.MouseDown[1] = true;
  ui.frames_until_asleep(app, 120, [&](int frame) { io.MouseDown[1] = frame == 0; });  // a quick click
  ASSERT_TRUE(popup_shown(ImGuiWindowFlags_Popup));
  const ProbedWidget* zoom = ui.probe.find("Zoom");
  ASSERT_TRUE(zoom);
  move_to({zoom->center().x, zoom->center().y});
  EXPECT_LT(ui.frames_until_asleep(app), 120);  // it settles
  EXPECT_TRUE(popup_shown(ImGuiWindowFlags_ChildMenu));
  EXPECT_TRUE(ui.click(app, "150%"));
  EXPECT_EQ(app.zoom, 1.5f);
  ui.frames_until_asleep(app);
  EXPECT_FALSE(popup_shown(ImGuiWindowFlags_Popup));  // the choice closed both menus
}

// A click on a Zoom item with the pointer kept still: the loop draws until the menu has closed
// and the canvas shows the zoom, with no further input.
TEST_F(CanvasMenu, AStillClickOnAZoomItemIsShownWithoutFurtherInput) {
  ImGuiIO& io = ImGui::GetIO();
  move_to(screen({600, 900}));
  ui.frames_until_asleep(app);
  io.MouseDown[1] = true;
  ui.frames_until_asleep(app, 120, [&](int frame) { io.MouseDown[1] = frame == 0; });
  const ProbedWidget* zoom = ui.probe.find("Zoom");
  ASSERT_TRUE(zoom);
  move_to({zoom->center().x, zoom->center().y});
  ui.frames_until_asleep(app);
  const ProbedWidget* item = ui.probe.find("150%");
  ASSERT_TRUE(item);
  move_to({item->center().x, item->center().y});
  ui.frames_until_asleep(app);
  ASSERT_TRUE(popup_shown(ImGuiWindowFlags_Popup));
  // A quick click, the pointer still: press and release come in one batch of events, so the
  // frame that sees the release is one that no event asked for.
  ui.frames_until_asleep(app, 120, [&](int frame) { io.MouseDown[0] = frame == 0; });
  EXPECT_EQ(app.zoom, 1.5f);
  EXPECT_FALSE(popup_shown(ImGuiWindowFlags_Popup)) << "the last frame drawn still shows the menu";
}

}  // namespace
}  // namespace vx
