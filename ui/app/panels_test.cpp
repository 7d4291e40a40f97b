/*
 * Lays out one panel on each side of a 400 by 300 area, each in its own headless ImGui frame, then
 * reads the draw data back to check the separator. The separator has a colour of its own, so its
 * vertices can be picked out of the whole frame and their bounding box measured.
 */
#include "ui/app/panels.h"

#include <gtest/gtest.h>

#include "ui/app/app_test_support.h"

namespace vx {
namespace {

// Every vertex drawn in exactly this colour, over the whole frame.
std::vector<ImDrawVert> vertices_of(UiColor colour) {
  std::vector<ImDrawVert> out;
  ImDrawData* data = ImGui::GetDrawData();
  // Alpha is masked out of the comparison, so a faded edge in this colour is still collected and
  // then fails the exact colour check in the test.
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawVert& v : data->CmdLists[i]->VtxBuffer)
      if ((v.col & 0x00FFFFFF) == (colour.packed() & 0x00FFFFFF)) out.push_back(v);
  return out;
}

TEST(PanelSeparator, OneFullStrengthPixelOnTheInnerEdge) {
  testing::HeadlessUi ui;
  ImGui::GetIO().Fonts->Build();
  const UiColor line{1, 2, 3, 255};
  for (PanelSide side : {PanelSide::Top, PanelSide::Bottom, PanelSide::Left, PanelSide::Right}) {
    ImGui::NewFrame();
    PanelLayout layout({ImVec2(0, 0), ImVec2(400, 300)});
    layout.begin_panel({"panel", side, 46.0f, 0, 10, 6, UiColor{200, 200, 200, 255}, line});
    layout.end_panel();
    ImGui::Render();
    auto verts = vertices_of(line);
    ASSERT_FALSE(verts.empty());
    ImVec2 lo(1e9f, 1e9f), hi(-1e9f, -1e9f);
    ImVec2 white = ImGui::GetIO().Fonts->TexUvWhitePixel;
    for (const ImDrawVert& v : verts) {
      EXPECT_EQ(v.col, line.packed());  // no faded fringe
      EXPECT_EQ(v.uv.x, white.x);       // not shaded through the anti-aliasing texture
      lo = ImVec2(std::min(lo.x, v.pos.x), std::min(lo.y, v.pos.y));
      hi = ImVec2(std::max(hi.x, v.pos.x), std::max(hi.y, v.pos.y));
    }
    bool across = side == PanelSide::Top || side == PanelSide::Bottom;
    // With a 46 point strip the inner edges lie at y 46 for Top, y 254 for Bottom, x 46 for Left
    // and x 354 for Right.
    float edge = side == PanelSide::Top ? 46 : side == PanelSide::Bottom ? 300 - 46 : side == PanelSide::Left ? 46 : 400 - 46;
    float a = across ? lo.y : lo.x, b = across ? hi.y : hi.x;
    EXPECT_EQ(b - a, 1.0f) << int(side);  // one whole pixel
    bool inner_edge_is_far = side == PanelSide::Top || side == PanelSide::Left;
    EXPECT_EQ(inner_edge_is_far ? b : a, edge) << int(side);  // inside the panel, on its edge
  }
}

}  // namespace
}  // namespace vx
