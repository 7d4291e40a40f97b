/*
 * Holds the layout generator to two kinds of promise: rules that must be true of all 333 catalogue
 * entries, and exact frames for a few chosen numbers. The exact frames act as a fingerprint, since
 * the cuts follow from the number's seeded state: a changed constant or a changed order of random
 * draws moves the expected coordinates. Frames go through expect_frames, which allows for
 * rounding, while outlines are compared by kind or by full equality. layout_seed supplies the
 * panel count that generated lists are measured against. The two fixed grids are checked
 * separately, as they take no layout number.
 */
#include "core/layouts/layout_catalogue.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

namespace vx {
namespace {

CanvasRect rect(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }

// Compares position by position, so the order of the panels is part of the expectation. A size
// mismatch returns from this helper before the loop can index past the shorter list; the calling
// test carries on.
void expect_frames(const std::vector<ComicPanel>& panels, const std::vector<CanvasRect>& want) {
  ASSERT_EQ(panels.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    const CanvasRect& f = panels[i].frame;
    EXPECT_NEAR(f.origin.x, want[i].origin.x, 1e-9) << "panel " << i;
    EXPECT_NEAR(f.origin.y, want[i].origin.y, 1e-9) << "panel " << i;
    EXPECT_NEAR(f.size.width, want[i].size.width, 1e-9) << "panel " << i;
    EXPECT_NEAR(f.size.height, want[i].size.height, 1e-9) << "panel " << i;
  }
}

bool is_rectangle(const ComicPanel& p) { return p.shape.kind() == PanelShapeKind::Rectangle; }

// ---- Catalogue ----

TEST(LayoutCatalog, OrderIdsNamesNumbersAndCategories) {
  auto cat = layout_catalog();
  ASSERT_EQ(cat.size(), 333u);
  struct Want {
    size_t index;
    LayoutEntry entry;
  };
  // The rows pin both ends of each run. The orrin entries are stored backwards: orrin_n sits at
  // index 332 - n and has number n + 1, so orrin_320 is at 12 with number 321 and orrin_0 is last
  // with number 1. Entry 10 is named Featured but has category 2, which is why category 0 counts
  // ten entries below.
  const Want wants[] = {
      {0, {"featured_1", "Featured 1", 10000, 0}},
      {9, {"featured_10", "Featured 10", 10009, 0}},
      {10, {"featured_11", "Featured 11", 10010, 2}},
      {11, {"l03", "Cover Rhythm L03", 10011, 2}},
      {12, {"orrin_320", "Manga Layout 321", 321, 3}},
      {332, {"orrin_0", "Manga Layout 1", 1, 2}},
      {329, {"orrin_3", "Manga Layout 4", 4, 1}},
      {328, {"orrin_4", "Manga Layout 5", 5, 3}},
      {323, {"orrin_9", "Manga Layout 10", 10, 2}},
  };
  for (const Want& w : wants) EXPECT_EQ(cat[w.index], w.entry) << "index " << w.index;

  std::set<std::string> ids;
  int per_category[4] = {};
  for (const LayoutEntry& e : cat) {
    EXPECT_TRUE(ids.insert(e.id).second) << "duplicate id " << e.id;
    // This must stop the test rather than just record a failure, because the category indexes the
    // four-element array on the next line.
    ASSERT_LT(e.category, 4) << e.id;
    ++per_category[e.category];
  }
  // The four totals add up to the whole catalogue: 10 + 71 + 38 + 214 = 333.
  EXPECT_EQ(per_category[0], 10);
  EXPECT_EQ(per_category[1], 71);
  EXPECT_EQ(per_category[2], 38);
  EXPECT_EQ(per_category[3], 214);
}

// Every catalogue layout, at a portrait and a landscape page: the right number of panels,
// each inside the page with a positive size, none overlapping another, fresh ids throughout.
TEST(LayoutCatalog, EveryEntryFillsThePageWithDisjointPanels) {
  const CanvasSize pages[] = {{768, 1152}, {1400, 900}};
  auto cat = layout_catalog();
  for (CanvasSize page : pages) {
    for (const LayoutEntry& e : cat) {
      // Adds the entry and page size to any failure inside this iteration; without it a failure
      // among 666 generated layouts could not be placed.
      SCOPED_TRACE(e.id + " at " + std::to_string(page.width) + "x" + std::to_string(page.height));
      auto panels = layout_by_number(e, page.width, page.height);
      uint32_t count = layout_seed(e.number).count;
      ASSERT_GE(count, 2u);
      ASSERT_LE(count, 8u);
      ASSERT_EQ(panels.size(), count);
      std::set<Uuid> ids;
      for (const ComicPanel& p : panels) {
        const CanvasRect& f = p.frame;
        EXPECT_TRUE(ids.insert(p.id).second);
        EXPECT_GT(f.size.width, 0);
        EXPECT_GT(f.size.height, 0);
        EXPECT_GE(f.origin.x, 0);
        EXPECT_GE(f.origin.y, 0);
        // The far edge is a sum of doubles and may land a rounding error beyond the page, hence
        // the small allowance here and in the overlap check.
        EXPECT_LE(f.origin.x + f.size.width, page.width + 1e-9);
        EXPECT_LE(f.origin.y + f.size.height, page.height + 1e-9);
      }
      for (size_t i = 0; i < panels.size(); ++i)
        for (size_t j = i + 1; j < panels.size(); ++j) {
          const CanvasRect &a = panels[i].frame, &b = panels[j].frame;
          // Two rectangles are disjoint when one ends before the other begins on at least one
          // axis. Panels 0 and 1 of layout 3 at 768 x 1152 share the same left edge but pass on
          // the third clause: 30 + 434.684096 = 464.684096 lies above 478.684096.
          bool apart = a.origin.x + a.size.width <= b.origin.x + 1e-9 ||
                       b.origin.x + b.size.width <= a.origin.x + 1e-9 ||
                       a.origin.y + a.size.height <= b.origin.y + 1e-9 ||
                       b.origin.y + b.size.height <= a.origin.y + 1e-9;
          EXPECT_TRUE(apart) << "panels " << i << " and " << j;
        }
    }
  }
}

// ---- Generator ----

TEST(GenerateLayout, SeedValues) {
  LayoutSeed one = layout_seed(1);
  EXPECT_EQ(one.state, 0x5D8FC1269C2F61CEULL);
  // The seed can be checked by hand from the state. Modulo 2^31 - 1, 2^32 leaves 2, so twice the
  // upper half plus the lower half has the same remainder: 3139404364 + 2620350926 = 5759755290,
  // less 2 x 2147483647 gives 1464787996.
  EXPECT_EQ(one.seed, 1464787996u);
  EXPECT_EQ(one.count, 2u);
  EXPECT_EQ(layout_seed(3).seed, 1321321261u);
  EXPECT_EQ(layout_seed(3).count, 3u);
  // 0 and everything beyond the signed 32-bit range count as 1.
  for (uint32_t n : {0u, 2147483648u, 4294967295u}) EXPECT_EQ(layout_seed(n).state, one.state) << n;
  // The largest signed 32-bit value is still a number of its own, so the fallback to 1 starts just
  // above it.
  EXPECT_NE(layout_seed(2147483647u).state, one.state);
}

// At this page size the margin is 30 and the gutter 14, and the pieces of each cut add up to the
// area that was cut. Layout 1 gives 376.282368 + 14 + 701.717632 = 1092; the second cut of layout
// 3 gives 292.101824 + 14 + 401.898176 = 708. For the even cut of 5962, (1092 - 14) / 2 = 539 on
// both sides, which is what makes it a test of the tie rule.
TEST(GenerateLayout, ExactFramesAt768x1152) {
  // One horizontal cut of the 708 x 1092 live area.
  auto one = generate_layout(1, 768, 1152);
  expect_frames(one, {rect(30, 30, 708, 376.282368), rect(30, 420.282368, 708, 701.717632)});
  EXPECT_TRUE(is_rectangle(one[0]) && is_rectangle(one[1]));
  expect_frames(generate_layout(0, 768, 1152),
                {rect(30, 30, 708, 376.282368), rect(30, 420.282368, 708, 701.717632)});

  // A horizontal cut, then a vertical cut of the larger lower part.
  auto three = generate_layout(3, 768, 1152);
  expect_frames(three, {rect(30, 30, 708, 434.684096), rect(30, 478.684096, 292.101824, 643.315904),
                        rect(336.101824, 478.684096, 401.898176, 643.315904)});
  for (const ComicPanel& p : three) EXPECT_TRUE(is_rectangle(p));

  // A cut exactly in half leaves two equal areas: the later (lower) one is cut next.
  expect_frames(generate_layout(5962, 768, 1152),
                {rect(30, 30, 708, 539), rect(30, 583, 328.745024, 539),
                 rect(372.745024, 583, 365.254976, 539)});
}

TEST(GenerateLayout, SlantedPanelsOfNumberTwo) {
  auto two = generate_layout(2, 768, 1152);
  ASSERT_EQ(two.size(), 4u);
  EXPECT_TRUE(is_rectangle(two[0]) && is_rectangle(two[1]));
  // The two outlines mirror each other, x becoming 1 - x, and both list their points from the top
  // left corner clockwise. They stand side by side in the result, so their slanted edges run
  // parallel across the gutter.
  EXPECT_EQ(two[2].shape, ComicPanelShape::polygon({{0.08, 0}, {1, 0}, {0.92, 1}, {0, 1}}));
  EXPECT_EQ(two[3].shape, ComicPanelShape::polygon({{0, 0}, {0.92, 0}, {1, 1}, {0.08, 1}}));
  // Every panel keeps the constructor's border and fill.
  EXPECT_EQ(two[2].fill_hex, "#FFFFFF");
  EXPECT_EQ(two[2].stroke_width, 3.0);
}

TEST(GenerateLayout, ScaleFollowsThePage) {
  // Twice the size in both directions: margins, gutters and cuts all double.
  expect_frames(generate_layout(3, 1536, 2304),
                {rect(60, 60, 1416, 869.368192), rect(60, 957.368192, 584.203648, 1286.631808),
                 rect(672.203648, 957.368192, 803.796352, 1286.631808)});
  // Small pages hold the scale at 0.5: margin 15, gutter 7.
  expect_frames(generate_layout(1, 300, 400),
                {rect(15, 15, 270, 126.707328), rect(15, 148.707328, 270, 236.292672)});
  // A live area below 80 x 80 is raised to it, even past the page; square, so the
  // second state value picks the ratio, and too narrow for a vertical cut.
  expect_frames(generate_layout(1, 100, 100),
                {rect(15, 15, 80, 34.773696), rect(15, 56.773696, 80, 38.226304)});
}

TEST(GenerateLayout, DamagedPageSizesStillGiveFinitePanels) {
  const double nan = std::nan("");
  // Zero, negative, one NaN and two NaN sizes. NaN makes ordinary comparisons false, so a limit
  // written the wrong way round would let it through to the frames.
  const CanvasSize sizes[] = {{0, 0}, {-500, -20}, {nan, 1152}, {nan, nan}};
  for (CanvasSize s : sizes) {
    auto panels = generate_layout(321, s.width, s.height);
    // The panel count comes from the number alone, so a damaged page size must not change it.
    ASSERT_EQ(panels.size(), layout_seed(321).count);
    for (const ComicPanel& p : panels) {
      EXPECT_TRUE(std::isfinite(p.frame.origin.x) && std::isfinite(p.frame.origin.y));
      EXPECT_TRUE(std::isfinite(p.frame.size.width) && std::isfinite(p.frame.size.height));
    }
  }
  // A NaN height falls back to the width's scale: margin 30 at width 768.
  EXPECT_EQ(generate_layout(1, 768, nan)[0].frame.origin, (CanvasPoint{30, 30}));
}

TEST(GenerateLayout, SameNumberSameLayoutFreshIds) {
  auto a = generate_layout(10000, 900, 1300), b = generate_layout(10000, 900, 1300);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    // Exact equality is right here, without a tolerance: both runs do the same arithmetic on the
    // same inputs.
    EXPECT_EQ(a[i].frame, b[i].frame);
    EXPECT_EQ(a[i].shape, b[i].shape);
    EXPECT_NE(a[i].id, b[i].id);
  }
}

TEST(LayoutPanelShape, ByPositionPlusSeed) {
  struct Case {
    uint64_t index, seed, count;
    PanelShapeKind kind;
  };
  // What counts is index + seed, and the rows expect sums 9 and 10 to give polygons as 0 and 1 do.
  // The panel count matters as well: a sum of 3 is an oval in a layout of four but a plain
  // rectangle in a layout of five.
  const Case cases[] = {
      {0, 9, 4, PanelShapeKind::Polygon},  {5, 5, 4, PanelShapeKind::Polygon},
      {2, 0, 4, PanelShapeKind::Rounded},  {1, 2, 4, PanelShapeKind::Oval},
      {3, 0, 5, PanelShapeKind::Rectangle}, {4, 0, 2, PanelShapeKind::Rectangle},
      {0, 17, 8, PanelShapeKind::Rectangle},
  };
  for (const Case& c : cases)
    EXPECT_EQ(layout_panel_shape(c.index, c.seed, c.count).kind(), c.kind)
        << c.index << " " << c.seed << " " << c.count;
  EXPECT_EQ(layout_panel_shape(0, 2, 3), ComicPanelShape::rounded(18));
  // 0 leans right (top edge shifted in), 1 leans left.
  EXPECT_EQ(layout_panel_shape(0, 0, 3).value.index(), layout_panel_shape(1, 0, 3).value.index());
  // The line above shows that both outlines are held as the same alternative, so the difference
  // found here lies in their points.
  EXPECT_NE(layout_panel_shape(0, 0, 3), layout_panel_shape(1, 0, 3));
}

TEST(BuildLayoutPanels, OnePanelPerRectangleInOrder) {
  const CanvasRect rects[] = {rect(1, 2, 3, 4), rect(5, 6, 7, 8), rect(9, 9, 9, 9)};
  // The seed shifts the positions 0, 1 and 2 by one, so the three panels get three different
  // outline kinds and a mix-up in order would show.
  auto panels = build_layout_panels(rects, 1, 3);  // shapes 1, 2, 3
  expect_frames(panels, {rects[0], rects[1], rects[2]});
  EXPECT_EQ(panels[0].shape.kind(), PanelShapeKind::Polygon);
  EXPECT_EQ(panels[1].shape.kind(), PanelShapeKind::Rounded);
  EXPECT_EQ(panels[2].shape.kind(), PanelShapeKind::Oval);
}

// ---- Fixed grids ----

TEST(SampleGrids, ExactRectangles) {
  // Gutters are 18 on both axes: 26 + 348 + 18 = 392 across, 28 + 396 + 18 = 442 down. The last
  // row ends at 746 + 378 = 1124, which leaves the top margin of 28 at the bottom too.
  auto fixed = sample_grid_fixed();
  expect_frames(fixed, {rect(26, 28, 716, 396), rect(26, 442, 348, 286), rect(392, 442, 350, 286),
                        rect(26, 746, 716, 378)});
  for (const ComicPanel& p : fixed) EXPECT_TRUE(is_rectangle(p));

  auto scaled = sample_grid_scaled(768, 1152);
  expect_frames(scaled, {rect(32, 32, 326, 306), rect(374, 32, 362, 306), rect(32, 354, 440, 766),
                         rect(488, 354, 248, 766)});
  for (const ComicPanel& p : scaled) EXPECT_TRUE(is_rectangle(p));
  // Doubling just the width doubles x values and widths, 326 to 652, and leaves the vertical ones
  // alone. The next case halves one axis and doubles the other, so a single shared scale could not
  // pass.
  expect_frames(sample_grid_scaled(1536, 1152),
                {rect(64, 32, 652, 306), rect(748, 32, 724, 306), rect(64, 354, 880, 766),
                 rect(976, 354, 496, 766)});
  expect_frames(sample_grid_scaled(384, 2304),
                {rect(16, 64, 163, 612), rect(187, 64, 181, 612), rect(16, 708, 220, 1532),
                 rect(244, 708, 124, 1532)});
}

}  // namespace
}  // namespace vx
