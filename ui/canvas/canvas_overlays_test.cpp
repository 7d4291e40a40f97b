// The overlays the canvas paints over the page, read back from its draw list.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "imgui_internal.h"
#include "ui/canvas/canvas_test_support.h"
#include "ui/canvas/canvas_view.h"

namespace vx {
namespace {

// Positions of the canvas window's vertices of exactly this colour, from the last frame.
std::vector<ImVec2> canvas_vertices(UiColor c) {
  std::vector<ImVec2> out;
  ImGuiWindow* w = ImGui::FindWindowByName("canvas_area");
  if (!w) return out;
  // Vertex colours are stored packed into 32 bits, so the match is exact, alpha included: two
  // overlays that differ only in alpha are told apart.
  const ImU32 packed = c.packed();
  for (const ImDrawVert& v : w->DrawList->VtxBuffer)
    if (v.col == packed) out.push_back(v.pos);
  return out;
}

float dist(ImVec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Counts points in a ring, both radii included. With from at 0 it is a full disc; a larger from
// leaves out what is drawn nearer the centre.
size_t count_within(const std::vector<ImVec2>& pts, Vec2 centre, float from, float to) {
  size_t n = 0;
  for (ImVec2 p : pts)
    if (float d = dist(p, centre); d >= from && d <= to) ++n;
  return n;
}

// Counts points in an upright box, edges included; min must be the top-left corner on screen, as y
// grows downward.
size_t count_in(const std::vector<ImVec2>& pts, Vec2 min, Vec2 max) {
  size_t n = 0;
  for (ImVec2 p : pts)
    if (p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y) ++n;
  return n;
}

constexpr UiColor WHITE{255, 255, 255, 255}, BLACK{0, 0, 0, 255};

// Tests set the app's state directly and call paint() once; the draw list then shows that state.
struct Overlays : testing::CanvasFixture {
  void paint() { step(); }  // overlays are painted before the frame's input is handled
  Vec2 at(double x, double y) { return screen({x, y}); }
  UiColor accent() const { return app.palette.accent; }
};

// The frame starts at (300, 400) and measures 200 by 120, so its bottom-right corner is (500,
// 520). The tail at (320, 700) is far from it, which keeps the two handles' vertices apart.
TEST_F(Overlays, SelectedElementShowsItsOutlineAndTheHandlesItMayUse) {
  ComicElement e = ComicElement::create(ElementKind::Balloon, 400, 500);
  e.frame = {{300, 400}, {200, 120}};
  e.tail = CanvasPoint{320, 700};
  page().elements = {e};
  app.selected_element = e.id;
  app.current_tool = Tool::Select;
  const Vec2 corner = at(500, 520), tail = at(320, 700), top_left = at(300, 400);

  // Hiding the tail removes only the tail handle, while a lock removes both; the outline is
  // expected in each of the three cases.
  struct Case {
    const char* name;
    bool locked, hides_tail;
    bool resize_handle, tail_handle;
  } cases[] = {
      {"free", false, false, true, true},
      {"tail hidden", false, true, true, false},
      {"locked", true, false, false, false},
  };
  for (const auto& c : cases) {
    page().elements[0].is_locked = c.locked;
    page().elements[0].hides_tail = c.hides_tail;
    paint();
    auto accent_pts = canvas_vertices(accent());
    // The outline lies just outside the frame (a path's vertices sit at its corners).
    EXPECT_GT(count_in(accent_pts, {top_left.x - 4, top_left.y - 4}, {top_left.x + 1, top_left.y + 1}), 0u) << c.name;
    // The resize disc reaches into the frame at its bottom-right corner, where no outline is.
    EXPECT_EQ(count_in(accent_pts, {corner.x - 6, corner.y - 6}, {corner.x - 1.5f, corner.y - 1.5f}) > 0,
              c.resize_handle)
        << c.name;
    // The tail handle has teal vertices near its centre and white ones 4.5 to 8.5 px out; both
    // must come and go together.
    EXPECT_EQ(count_within(canvas_vertices(app.palette.teal), tail, 0, 6.5f) > 0, c.tail_handle) << c.name;
    EXPECT_EQ(count_within(canvas_vertices(WHITE), tail, 4.5f, 8.5f) > 0, c.tail_handle) << c.name;
  }

  app.selected_element.reset();
  paint();
  EXPECT_EQ(count_within(canvas_vertices(accent()), corner, 0, 10), 0u) << "nothing selected";
}

// A lock does not remove a panel's handle, unlike an element's. The far corner is (100 + 400, 150
// + 300) = (500, 450).
TEST_F(Overlays, SelectedPanelShowsItsOutlineAndHandleAlsoWhenLocked) {
  ComicPanel p = ComicPanel::create({{100, 150}, {400, 300}}, ComicPanelShape::rectangle());
  p.is_locked = true;
  page().panels = {p};
  app.selected_panel = p.id;
  paint();
  auto pts = canvas_vertices(accent());
  const Vec2 corner = at(500, 450), top_left = at(100, 150);
  EXPECT_GT(count_in(pts, {corner.x - 7, corner.y - 7}, {corner.x - 1.5f, corner.y - 1.5f}), 0u);
  EXPECT_GT(count_in(pts, {top_left.x - 4, top_left.y - 4}, {top_left.x + 1, top_left.y + 1}), 0u);
}

// The distinct directions, in whole degrees, of this colour's vertices far from `from`.
std::set<int> ray_directions(UiColor c, Vec2 from) {
  std::set<int> out;
  for (ImVec2 p : canvas_vertices(c))
    if (dist(p, from) > 300) {
      // Vertices of one ray lie slightly to either side of it, but 1 px at a distance of 300 is
      // under 0.2 degrees, so rounding puts them in the same whole degree and the set counts the
      // ray once.
      double deg = std::atan2(p.y - from.y, p.x - from.x) * 180 / 3.14159265358979;
      // atan2 gives -180 to 180; the shift and remainder bring that to 0 to 359, so -90 becomes
      // 270, and -180 and 180 both become 180.
      out.insert((static_cast<int>(std::lround(deg)) + 360) % 360);
    }
  return out;
}

TEST_F(Overlays, VanishingPointsDrawTheirRaysAndMarks) {
  PerspectiveConfig& guide = page().perspective;
  guide.mode = PerspectiveMode::OnePoint;
  guide.vp1 = {400, 500};
  const UiColor ray{242, 100, 75, 115};
  const Vec2 v = at(400, 500);
  // The drawn count is expected to be the stored one held between 12 and 36: 5 gives 12, 24 stays
  // and 100 gives 36.
  struct Case {
    uint64_t stored;
    size_t rays;
  } cases[] = {{5, 12}, {24, 24}, {100, 36}};
  for (const auto& c : cases) {
    guide.ray_count = c.stored;
    paint();
    std::set<int> dirs = ray_directions(ray, v);
    EXPECT_EQ(dirs.size(), c.rays) << c.stored;
    // The rays are evenly spaced, so the next direction is 360 / 12 = 30, 360 / 24 = 15 or 360 /
    // 36 = 10 degrees.
    EXPECT_TRUE(dirs.count(0) && dirs.count(360 / c.rays)) << c.stored;  // the first ray points right
  }
  EXPECT_GT(count_within(canvas_vertices(accent()), v, 0, 7), 0u);
  EXPECT_GT(count_within(canvas_vertices(BLACK), v, 5.5f, 9), 0u);

  // ray_count is still 100 from the last case above, so each of the two points is expected to have
  // 36 rays.
  guide.mode = PerspectiveMode::TwoPoint;
  guide.vp2 = {100, 300};
  paint();
  EXPECT_EQ(ray_directions({242, 100, 75, 105}, v).size(), 36u);
  EXPECT_EQ(ray_directions({103, 163, 154, 115}, at(100, 300)).size(), 36u);
  EXPECT_TRUE(canvas_vertices(ray).empty()) << "each mode has its own colours";

  guide.mode = PerspectiveMode::Off;
  paint();
  EXPECT_TRUE(canvas_vertices({242, 100, 75, 105}).empty());
  EXPECT_EQ(count_within(canvas_vertices(BLACK), v, 5.5f, 9), 0u);
}

// The limit itself, 0.5, draws nothing; 0.6 is just past it.
TEST_F(Overlays, BleedLineOnlyPastHalfAPoint) {
  for (auto [bleed, shown] : {std::pair{0.5, false}, std::pair{0.6, true}, std::pair{18.0, true}}) {
    page().bleed = bleed;
    paint();
    auto pts = canvas_vertices(app.palette.coral);
    EXPECT_EQ(!pts.empty(), shown) << bleed;
    if (!shown) continue;
    // The line runs just inside the page inset by the bleed.
    const Vec2 edge = at(bleed, bleed);
    EXPECT_GT(count_in(pts, {edge.x - 2, edge.y - 2}, {edge.x + 2.5f, edge.y + 2.5f}), 0u) << bleed;
  }
}

TEST_F(Overlays, OverflowingTextIsOutlinedInTheErrorColour) {
  ComicElement e = ComicElement::create(ElementKind::Caption, 300, 300);
  e.frame = {{200, 250}, {120, 60}};
  e.text = "Short";
  page().elements = {e};
  paint();
  EXPECT_TRUE(canvas_vertices(app.palette.error).empty());
  // Two rows of forty wide letters and two more lines are too much for the 120 by 60 frame.
  page().elements[0].text = std::string(40, 'W') + "\n" + std::string(40, 'W') + "\nand more\nand more";
  paint();
  auto pts = canvas_vertices(app.palette.error);
  const Vec2 top_left = at(200, 250);
  EXPECT_GT(count_in(pts, {top_left.x - 4, top_left.y - 4}, {top_left.x + 2, top_left.y + 2}), 0u);  // round corner
}

TEST_F(Overlays, GesturePreviewsFollowTheToolAndShape) {
  app.brush.color_hex = "#123456";
  app.brush.size = 4;
  const UiColor ink{0x12, 0x34, 0x56, 255};
  // Segments have vertices at their ends only: a line from the start, a rectangle's corners,
  // an ellipse's many points (its top middle among them, none near the corners).
  const Vec2 start = at(200, 300), top_mid = at(300, 300), corner = at(400, 300);
  app.current_tool = Tool::Shape;
  struct Case {
    QuickShape shape;
    bool at_start, at_corner, at_top_middle;
  } shapes[] = {
      {QuickShape::Line, true, false, false},
      {QuickShape::Rect, true, true, false},
      {QuickShape::Oval, false, false, true},
  };
  for (const auto& c : shapes) {
    app.quick_shape = c.shape;
    app.drag = DragShape{{200, 300}, {400, 500}};
    paint();
    auto pts = canvas_vertices(ink);
    EXPECT_EQ(count_within(pts, start, 0, 5) > 0, c.at_start) << int(c.shape);
    EXPECT_EQ(count_within(pts, corner, 0, 5) > 0, c.at_corner) << int(c.shape);
    EXPECT_EQ(count_within(pts, top_mid, 0, 5) > 0, c.at_top_middle) << int(c.shape);
  }

  // Stroke previews: the brush colour made opaque, white for the eraser, pink for the mask.
  DragStroke stroke;
  // The middle point sits at top_mid, which gives the preview a vertex there to look for.
  stroke.points = {{200, 300, 1}, {300, 300, 1}, {400, 300, 1}};
  // Eraser and mask brush share a tip here, so only the tool can account for their different
  // colours.
  struct StrokeCase {
    Tool tool;
    BrushTip tip;
    UiColor colour;
  } strokes[] = {
      {Tool::InkPen, BrushTip::Pen, ink},
      {Tool::Eraser, BrushTip::Eraser, ERASER_PREVIEW_COLOR},
      {Tool::MaskBrush, BrushTip::Eraser, MASK_PREVIEW_COLOR},
  };
  for (const auto& c : strokes) {
    app.current_tool = c.tool;
    app.brush.tip = c.tip;
    app.drag = stroke;
    paint();
    EXPECT_GT(count_within(canvas_vertices(c.colour), top_mid, 0, 4), 0u) << int(c.tool);
  }

  app.current_tool = Tool::Lasso;
  app.drag = DragLasso{{{200, 300}, {300, 400}, {400, 300}}};
  paint();
  EXPECT_GT(count_within(canvas_vertices(accent()), at(300, 400), 0, 4), 0u);
  app.drag = DragLasso{{{200, 300}}};
  paint();
  EXPECT_EQ(count_within(canvas_vertices(accent()), at(200, 300), 0, 4), 0u) << "one point draws nothing";
}

}  // namespace
}  // namespace vx
