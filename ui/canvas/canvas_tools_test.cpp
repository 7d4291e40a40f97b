/*
 * Checks the canvas tools at two levels. Plain tests pass fixed points to the outline and hit-test
 * functions, while the SelectPress tests send presses to canvas_press or run whole drags through
 * the fixture's frames. A bare press has no release after it, so app.drag keeps the chosen gesture
 * for the test to read. Selection and drag carry over between presses, so their order within a
 * test matters.
 */
#include "ui/canvas/canvas_tools.h"

#include <gtest/gtest.h>

#include "ui/canvas/canvas_test_support.h"

namespace vx {
namespace {

TEST(ShapeOutline, PointsOfEachShape) {
  auto line = shape_outline_points(QuickShape::Line, {10, 20}, {30, 40});
  EXPECT_EQ(line, (std::vector<StrokePoint>{{10, 20, 1}, {30, 40, 1}}));
  auto rect = shape_outline_points(QuickShape::Rect, {10, 20}, {30, 40});
  EXPECT_EQ(rect, (std::vector<StrokePoint>{{10, 20, 1}, {30, 20, 1}, {30, 40, 1}, {10, 40, 1}, {10, 20, 1}}));
  struct Case {
    CanvasPoint a, b;
    float cx, cy, rx, ry;
  };
  // Radii have a floor of 4 page units.
  for (const Case& c : {Case{{0, 0}, {100, 50}, 50, 25, 50, 25}, Case{{10, 10}, {12, 40}, 11, 25, 4, 15}}) {
    // The second box is 2 wide and 30 high: its half width of 1 is raised to 4, its half height
    // stays 15.
    auto oval = shape_outline_points(QuickShape::Oval, c.a, c.b);
    ASSERT_EQ(oval.size(), 37u);
    EXPECT_NEAR(oval.front().x, oval.back().x, 1e-3);
    EXPECT_NEAR(oval.front().y, oval.back().y, 1e-3);
    EXPECT_NEAR(oval[0].x, c.cx + c.rx, 1e-3);   // angle 0
    EXPECT_NEAR(oval[9].y, c.cy + c.ry, 1e-3);   // a quarter turn
    EXPECT_NEAR(oval[18].x, c.cx - c.rx, 1e-3);  // half a turn
    for (const auto& p : oval) EXPECT_EQ(p.pressure, 1.0f);
  }
}

// over starts as a copy of under, so both get fresh ids to be told apart. (60, 60) lies in both
// frames and goes to the later element; (150, 150) is exactly over's far corner and still counts.
TEST(HitTest, TopmostFrameWithEdgesIncluded) {
  ComicPage page = ComicPage::create(1);
  ComicElement under = ComicElement::create(ElementKind::Caption, 0, 0), over = under;
  under.id = Uuid::create();
  over.id = Uuid::create();
  under.frame = {{0, 0}, {100, 100}};
  over.frame = {{50, 50}, {100, 100}};
  page.elements = {under, over};
  struct Case {
    CanvasPoint p;
    std::optional<Uuid> hit;
  };
  for (const Case& c : {Case{{10, 10}, under.id}, Case{{60, 60}, over.id}, Case{{0, 0}, under.id},
                        Case{{150, 150}, over.id}, Case{{150.01, 150}, std::nullopt}, Case{{-0.01, 5}, std::nullopt}})
    EXPECT_EQ(hit_test_elements(page.elements, c.p), c.hit) << c.p.x << "," << c.p.y;
  // (0.5, 0.5) is inside the 10 by 10 frame but outside an oval that fills it.
  page.panels = {ComicPanel::create({{0, 0}, {10, 10}}, ComicPanelShape::oval())};  // shape ignored
  EXPECT_EQ(hit_test_panels(page.panels, {0.5, 0.5}), page.panels[0].id);
}

// Distance is measured after zoom: 12 page units are 12 points at zoom 1 but 24 at zoom 2, out of
// reach. At (104, 100) vp2 is nearer, yet vp1 wins by order. The Fisheye case at exactly 13 shows
// that the limit is included.
TEST(VanishingPoints, HandlesOfTheModeInOrderWithin13ScreenPoints) {
  PerspectiveConfig pc = PerspectiveConfig::create_default();
  pc.vp1 = {100, 100};
  pc.vp2 = {105, 100};
  pc.vp3 = {300, 300};
  struct Case {
    PerspectiveMode mode;
    CanvasPoint p;
    float zoom;
    std::optional<int> index;
  };
  for (const Case& c : {Case{PerspectiveMode::TwoPoint, {104, 100}, 1, 1},  // both in reach: vp1 first
                        Case{PerspectiveMode::ThreePoint, {300, 312}, 1, 3},
                        Case{PerspectiveMode::ThreePoint, {300, 312}, 2, std::nullopt},  // 24 screen points
                        Case{PerspectiveMode::OnePoint, {300, 300}, 1, std::nullopt},
                        Case{PerspectiveMode::Fisheye, {113, 100}, 1, 1},
                        Case{PerspectiveMode::Isometric, {100, 100}, 1, std::nullopt},
                        Case{PerspectiveMode::Off, {100, 100}, 1, std::nullopt}}) {
    pc.mode = c.mode;
    EXPECT_EQ(vanishing_point_at(pc, c.p, c.zoom), c.index) << int(c.mode);
  }
}

// ---- The Select tool's order of hit tests ----

struct SelectPress : testing::CanvasFixture {
  void SetUp() override {
    CanvasFixture::SetUp();
    app.current_tool = Tool::Select;
  }
  void press(CanvasPoint p) { canvas_press(app, page(), view(), screen(p)); }
};

TEST_F(SelectPress, AVanishingPointOverAnElementIsDraggedEvenWithSelect) {
  add_element(ElementKind::Caption, {{100, 100}, {200, 200}});
  page().perspective.mode = PerspectiveMode::OnePoint;
  page().perspective.vp1 = {150, 150};
  press({152, 150});
  EXPECT_EQ(app.drag, CanvasDrag(DragVanishingPoint{1}));
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(SelectPress, TailBeforeCornerThenElementsThenThePanelHandleThenPanels) {
  ComicPanel panel = ComicPanel::create({{0, 0}, {400, 400}}, ComicPanelShape::rectangle());
  page().panels.push_back(panel);
  ComicElement& e = add_element(ElementKind::Balloon, {{100, 100}, {100, 60}});
  // About 1.4 page units from the corner, so a press at (200, 160) falls on both handles and the
  // tail must win.
  e.tail = CanvasPoint{201, 161};  // next to the corner (200, 160)
  e.hides_tail = false;
  const Uuid eid = e.id;
  app.selected_element = eid;

  press({200, 160});
  EXPECT_EQ(app.drag, CanvasDrag(DragTail{eid}));

  app.selected_element.reset();
  app.selected_panel = panel.id;
  // The frame now spans 380 to 420 on both axes and covers the panel's corner at (400, 400), where
  // the press must take the element.
  page().elements[0].frame = {{380, 380}, {40, 40}};  // over the panel's corner
  press({400, 400});
  EXPECT_TRUE(std::holds_alternative<DragMoveElement>(app.drag));
  EXPECT_EQ(app.selected_element, eid);
  EXPECT_FALSE(app.selected_panel);
  EXPECT_EQ(app.inspector_tab, InspectorTab::Panels);

  page().elements.clear();
  app.selected_element.reset();
  app.selected_panel = panel.id;
  // (403, 403) is outside the panel's frame, so only the handle's reach can explain the hit.
  press({403, 403});
  EXPECT_TRUE(std::holds_alternative<DragResizePanel>(app.drag));

  app.selected_panel.reset();
  press({200, 200});
  EXPECT_EQ(app.selected_panel, panel.id);
  EXPECT_TRUE(std::holds_alternative<DragMovePanel>(app.drag));

  press({600, 900});  // nothing there
  EXPECT_FALSE(app.selected_panel);
  EXPECT_FALSE(app.selected_element);
}

TEST_F(SelectPress, AProtectedBookOnlySelects) {
  ComicElement& e = add_element(ElementKind::Balloon, {{100, 100}, {100, 60}});
  e.tail = CanvasPoint{300, 300};
  const Uuid eid = e.id;
  app.selected_element = eid;
  page().perspective.mode = PerspectiveMode::OnePoint;
  page().perspective.vp1 = {500, 500};
  app.project.protected_from_changes = true;
  // The points are the tail, the resize corner, the element's body and the vanishing point, in
  // that order; none may start a drag.
  for (CanvasPoint p : {CanvasPoint{300, 300}, CanvasPoint{200, 160}, CanvasPoint{150, 130}, CanvasPoint{500, 500}}) {
    press(p);
    EXPECT_EQ(app.drag, CanvasDrag(DragIdle{})) << p.x;
  }
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.status);
}

TEST_F(SelectPress, ResizesStopAtTheirMinimumSizes) {
  ComicElement& e = add_element(ElementKind::Caption, {{100, 100}, {100, 60}});
  app.selected_element = e.id;
  // The drag takes 80 by 50 from a 100 by 60 frame; the 20 by 10 left is raised to 36 by 28.
  drag({200, 160}, {120, 110});
  EXPECT_EQ(page().elements[0].frame.size, (CanvasSize{36, 28}));

  ComicPanel panel = ComicPanel::create({{300, 300}, {100, 100}}, ComicPanelShape::rectangle());
  page().panels.push_back(panel);
  app.selected_element.reset();
  app.selected_panel = panel.id;
  // 100 by 100 less 90 by 80 leaves 10 by 20, and both sides stop at 40.
  drag({400, 400}, {310, 320});
  EXPECT_EQ(page().panels[0].frame.size, (CanvasSize{40, 40}));
}

}  // namespace
}  // namespace vx
