/*
 * Checks panels through the pixels they produce, not through the paths' contents. Outlines are
 * filled into a coverage mask and probed at chosen points; fills and patterns are drawn onto a
 * transparent raster, so whatever shows there came from the panel. Pattern tests use a fill with
 * alpha 0, which leaves the dots or rays alone on the raster. Most probes sit well inside or
 * outside a shape, where anti-aliasing cannot change the result.
 */
#include "core/drawing/panel_paths.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vx {
namespace {

ComicPanel panel_of(CanvasRect frame, ComicPanelShape shape, std::string fill = "#FFFFFF",
                    PanelPattern pattern = PanelPattern::None) {
  ComicPanel p = ComicPanel::create(frame, std::move(shape));
  p.fill_hex = std::move(fill);
  p.pattern_fill = pattern;
  return p;
}

CanvasRect rect(double x, double y, double w, double h) { return {{x, y}, {w, h}}; }

struct Probe {
  uint32_t x, y;
  // Edge pixels are given as -1 because their exact value depends on the rasterizer.
  int coverage;  // 0, 255, or -1 for anything strictly between
};

void expect_probes(const CoverageMask& m, std::initializer_list<Probe> probes, const char* what) {
  for (Probe p : probes) {
    int got = m.at(p.x, p.y);
    if (p.coverage < 0)
      EXPECT_TRUE(got > 0 && got < 255) << what << " at " << p.x << "," << p.y << ": " << got;
    else
      EXPECT_EQ(got, p.coverage) << what << " at " << p.x << "," << p.y;
  }
}

// A pixel (x, y) covers the unit square from that point, so a rectangle from x 2 to 12 fills
// pixels 2 to 11 and leaves 12 empty.
TEST(PanelPath, OutlineOfEachShape) {
  struct Case {
    const char* what;
    ComicPanel panel;
    std::initializer_list<Probe> probes;
  } cases[] = {
      {"rectangle", panel_of(rect(2, 3, 10, 5), ComicPanelShape::rectangle()),
       {{2, 3, 255}, {11, 7, 255}, {12, 7, 0}, {11, 8, 0}, {1, 3, 0}}},
      {"a frame under 4 units (or negative) grows to 4 from its origin",
       panel_of(rect(2, 3, 1, -5), ComicPanelShape::rectangle()),
       {{2, 3, 255}, {5, 6, 255}, {6, 3, 0}, {2, 7, 0}}},
      {"radius 0.5 keeps square corners", panel_of(rect(0, 0, 20, 20), ComicPanelShape::rounded(0.5)),
       {{0, 0, 255}, {19, 19, 255}}},
      {"a radius above 0.45 of the shorter side is cut to it (9 of 20)",
       panel_of(rect(0, 0, 20, 40), ComicPanelShape::rounded(100)),
       {{0, 0, 0}, {1, 1, 0}, {10, 0, 255}, {0, 20, 255}, {4, 4, 255}}},
      {"a negative radius is square", panel_of(rect(0, 0, 20, 20), ComicPanelShape::rounded(-3)),
       {{0, 0, 255}}},
      {"oval", panel_of(rect(0, 0, 20, 10), ComicPanelShape::oval()),
       {{0, 0, 0}, {19, 9, 0}, {10, 5, 255}, {1, 5, 255}, {1, 2, -1}}},
      {"polygon in unit coordinates of the frame",
       panel_of(rect(10, 10, 10, 10), ComicPanelShape::polygon({{0, 0}, {1, 0}, {0, 1}})),
       {{11, 11, 255}, {18, 18, 0}, {14, 15, -1}, {9, 11, 0}}},
  };
  for (const Case& c : cases) {
    std::optional<PagePath> path = panel_path(c.panel);
    ASSERT_TRUE(path) << c.what;
    // Larger than each shape in the table, so a probe past a shape's edge still falls inside the
    // mask.
    CoverageMask m = *CoverageMask::create(48, 48);
    // At scale 1 one mask pixel is one page unit, so the probes can be read as page coordinates.
    fill_path_into_mask(m, *path, Affine::scale(1));
    expect_probes(m, c.probes, c.what);
  }
}

TEST(PanelPath, NothingDrawableGivesNone) {
  // Two points enclose no area. The next three cases have enough geometry but a value that is not
  // finite: in the origin, in the size and in a single polygon point.
  EXPECT_FALSE(panel_path(panel_of(rect(0, 0, 9, 9), ComicPanelShape::polygon({{0, 0}, {1, 1}}))));
  EXPECT_FALSE(panel_path(panel_of(rect(NAN, 0, 9, 9), ComicPanelShape::oval())));
  EXPECT_FALSE(panel_path(panel_of(rect(0, 0, INFINITY, 9), ComicPanelShape::rectangle())));
  EXPECT_FALSE(panel_path(panel_of(rect(0, 0, 9, 9), ComicPanelShape::polygon({{0, 0}, {1, NAN}, {0, 1}}))));
}

// Width and height are in pixels, not page units: at scale 2 a 60 x 60 target shows 30 x 30 units.
PagePixmap fill_at_scale(const ComicPanel& panel, uint32_t w, uint32_t h, float scale = 1) {
  PagePixmap target = *PagePixmap::create(w, h);
  draw_panel_fill(target, panel, Affine::scale(scale));
  return target;
}

TEST(DrawPanelFill, SolidFillKeepsItsAlphaAndGradientIsOpaque) {
  PagePixmap plain = fill_at_scale(panel_of(rect(0, 0, 8, 8), ComicPanelShape::rectangle(), "#20202080"), 10, 10);
  // 0x20 is 32 and 0x80 is 128, so the stored colour is 32 * 128 / 255 = 16.06, rounded to 16.
  EXPECT_EQ(plain.pixel_premultiplied(3, 3), (Rgba8{16, 16, 16, 128}));
  EXPECT_EQ(plain.pixel_premultiplied(9, 9), (Rgba8{0, 0, 0, 0}));

  // From the fill colour at the top edge to it darkened by (42, 36, 24) at the bottom.
  PagePixmap g = fill_at_scale(panel_of(rect(0, 0, 4, 100), ComicPanelShape::rectangle(), "#20202080",
                                        PanelPattern::Gradient), 4, 100);
  // Rows are sampled at their centres, so the first and last lie half a percent inside the
  // gradient. The lower end is 32 - 42 and 32 - 36, both held at 0, and 32 - 24 = 8, which is why
  // red and green may be 1 at most and blue is near 8.
  Rgba8 top = g.pixel_premultiplied(1, 0), bottom = g.pixel_premultiplied(1, 99);
  EXPECT_EQ(top.a, 255);
  EXPECT_NEAR(top.r, 32, 1);
  EXPECT_EQ(bottom.a, 255);
  EXPECT_LE(bottom.r, 1);
  EXPECT_LE(bottom.g, 1);
  EXPECT_NEAR(bottom.b, 8, 1);
  // Halfway down, green has gone from 32 to half of that.
  EXPECT_NEAR(g.pixel_premultiplied(1, 50).g, 16, 1);
}

TEST(DrawPanelFill, HalftoneDotsOnAStaggeredGridCutToTheOutline) {
  // A clear fill shows only the dots: rows at y 6 and 18, even rows from x 6, odd rows from 12.
  PagePixmap t = fill_at_scale(panel_of(rect(0, 0, 24, 24), ComicPanelShape::rectangle(), "#FFFFFF00",
                                        PanelPattern::Halftone), 60, 60, 2);
  // Takes page units and reads the pixel at twice that position, to match the scale of 2.
  auto alpha = [&](float x, float y) { return int(t.pixel_premultiplied(uint32_t(x * 2), uint32_t(y * 2)).a); };
  // The dot's radius of 2.2 units is 4.4 pixels here, so the pixel at its centre is fully covered
  // and holds the dot colour's own alpha, 42.
  EXPECT_EQ(alpha(6, 6), 42);
  EXPECT_EQ(alpha(18, 6), 42);
  EXPECT_EQ(alpha(12, 6), 0);
  EXPECT_EQ(alpha(12, 18), 42);
  EXPECT_EQ(alpha(6, 18), 0);
  // Pixel 45 begins at 22.5 units, inside the dot, which spans 21.8 to 26.2; pixel 49 begins at
  // 24.5, past the panel's edge.
  EXPECT_EQ(t.pixel_premultiplied(45, 36).a, 42);  // the dot centred on the right edge (24, 18) ...
  EXPECT_EQ(t.pixel_premultiplied(49, 36).a, 0);   // ... is cut there
  EXPECT_EQ(t.pixel_premultiplied(36, 45).a, 0);   // no third row: 30 > 24

  // On an oval the edge dot at (24, 18) lies outside the outline; (18, 6) is inside.
  PagePixmap o = fill_at_scale(panel_of(rect(0, 0, 24, 24), ComicPanelShape::oval(), "#FFFFFF00",
                                        PanelPattern::Halftone), 60, 60, 2);
  // The same pixel on the rectangle shows that a dot is really there. At y 18 the oval ends near x
  // 22.4, while pixel 47 begins at 23.5.
  EXPECT_EQ(t.pixel_premultiplied(47, 36).a, 42);
  EXPECT_EQ(o.pixel_premultiplied(47, 36).a, 0);
  EXPECT_EQ(o.pixel_premultiplied(36, 12).a, 42);
}

// The full grid would have more than 10^21 dots. The 40-pixel view cuts it to 4 rows, the last
// centred at y 42, whose upper edge at 39.8 still touches the raster.
TEST(DrawPanelFill, HalftoneOnAHugeFrameStaysBounded) {
  // Only the dots that reach the raster are built.
  PagePixmap t = fill_at_scale(panel_of(rect(0, 0, 1e12, 1e12), ComicPanelShape::rectangle(), "#FFFFFF00",
                                        PanelPattern::Halftone), 40, 40);
  EXPECT_EQ(t.pixel_premultiplied(6, 6).a, 42);
  EXPECT_EQ(t.pixel_premultiplied(30, 30).a, 42);
}

// Uses a 40 x 40 panel with its centre at (20, 20), on a raster 10 pixels larger so that rays
// running past the panel would be seen.
TEST(DrawPanelFill, SpeedLinesRadiateFromTheCentreAndStopAtTheOutline) {
  PagePixmap t = fill_at_scale(panel_of(rect(0, 0, 40, 40), ComicPanelShape::rectangle(), "#FFFFFF00",
                                        PanelPattern::Speedlines), 50, 50);
  // Ray 0 runs right along y = 20 from 0.18 * D (about 10.2 units from the centre).
  EXPECT_GT(t.pixel_premultiplied(35, 20).a, 20);
  // Nearer to the centre than the rays' start at x 30.2, so the middle stays clear.
  EXPECT_EQ(t.pixel_premultiplied(25, 20).a, 0);
  EXPECT_EQ(t.pixel_premultiplied(45, 20).a, 0);  // beyond the panel
  // Ray 0 is 1.5 wide and ends at y 20.75; at x 35 ray 1 has already dropped to about y 23, its
  // upper edge just below this pixel.
  EXPECT_EQ(t.pixel_premultiplied(35, 21).a, 0);  // between rays 0 and 1
}

TEST(PanelsClipMask, UnionOfOutlinesOrNone) {
  EXPECT_FALSE(panels_clip_mask({}, 10, 10, 1));
  // A panel without an outline counts as no panel, so the result is none and not an empty mask.
  std::vector<ComicPanel> short_polygon = {panel_of(rect(0, 0, 5, 5), ComicPanelShape::polygon({}))};
  EXPECT_FALSE(panels_clip_mask(short_polygon, 10, 10, 1));

  std::vector<ComicPanel> panels = {
      panel_of(rect(0, 0, 10, 10), ComicPanelShape::rectangle()),
      panel_of(rect(5, 5, 10, 10), ComicPanelShape::oval()),
      panel_of(rect(0, 0, 5, 5), ComicPanelShape::polygon({})),  // skipped
  };
  std::optional<CoverageMask> m = panels_clip_mask(panels, 40, 40, 2);
  ASSERT_TRUE(m);
  // Probes are in pixels, two per unit. (15, 15) lies in both shapes and must stay 255:
  // overlapping panels add up and do not cancel out. (25, 20) is in the oval alone, and (21, 10)
  // is on its upper edge, just right of the rectangle.
  expect_probes(*m, {{1, 1, 255}, {15, 15, 255}, {25, 20, 255}, {28, 28, 0}, {39, 0, 0}, {21, 10, -1}},
                "rectangle and oval at scale 2");
}

}  // namespace
}  // namespace vx
