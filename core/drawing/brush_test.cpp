#include "core/drawing/brush.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace vx {
namespace {

constexpr BrushTip ALL_TIPS[] = {BrushTip::Pen,    BrushTip::Fountain, BrushTip::Monoline,
                                 BrushTip::Pencil, BrushTip::Marker,   BrushTip::Watercolor,
                                 BrushTip::Crayon, BrushTip::Eraser};

VectorStroke make_stroke(BrushTip tip, std::string hex, float size, float opacity, float taper,
                         std::vector<StrokePoint> points) {
  VectorStroke s;
  s.tip = tip;
  s.color_hex = std::move(hex);
  s.size = size;
  s.opacity = opacity;
  s.taper = taper;
  s.points = std::move(points);
  return s;
}

PagePixmap make_pixmap(uint32_t w, uint32_t h) { return *PagePixmap::create(w, h); }

// Covered area in pixels: the sum of alpha over the raster.
double coverage(const PagePixmap& pm) {
  double sum = 0;
  for (size_t i = 3; i < pm.data.size(); i += 4) sum += pm.data[i] / 255.0;
  return sum;
}

double column_coverage(const PagePixmap& pm, uint32_t x) {
  double sum = 0;
  for (uint32_t y = 0; y < pm.height; ++y) sum += pm.pixel_premultiplied(x, y).a / 255.0;
  return sum;
}

uint8_t max_alpha(const PagePixmap& pm) {
  uint8_t m = 0;
  for (size_t i = 3; i < pm.data.size(); i += 4) m = std::max(m, pm.data[i]);
  return m;
}

TEST(DabJitter, FollowsItsGeneratorFromTheSeed) {
  DabJitter j = DabJitter::seeded(17);
  EXPECT_EQ(j.state, 0x9E3779A8u);  // 17 ^ 0x9E3779B9
  EXPECT_EQ(j.next(), 4327 / 65536.0f);
  EXPECT_EQ(j.state, 4418375684002023u);
  EXPECT_EQ(j.next(), 55578 / 65536.0f);
  EXPECT_EQ(j.next(), 21937 / 65536.0f);
  EXPECT_EQ(j.next(), 54108 / 65536.0f);
  EXPECT_EQ(DabJitter::seeded(uint64_t(1) << 40).state, (uint64_t(1) << 40) ^ 0x9E3779B9u);

  for (uint64_t steps : {0u, 1u, 2u, 9u, 1000u, 123457u}) {
    DabJitter stepped = DabJitter::seeded(5), skipped = stepped;
    for (uint64_t i = 0; i < steps; ++i) stepped.next();
    skipped.skip(steps);
    EXPECT_EQ(skipped.state, stepped.state) << steps;
  }
}

TEST(StampBrushDab, PencilAddsJitteredCircleOnlyAboveOnePixel) {
  DabPath path;
  DabJitter j = DabJitter::seeded(17);
  stamp_brush_dab(path, 5, 5, 1, BrushTip::Pencil, 2, j);  // r = 2 px
  ASSERT_EQ(path.circles.size(), 2u);
  EXPECT_EQ(path.circles[0], (DabCircle{10, 10, 1.76f}));
  EXPECT_FLOAT_EQ(path.circles[1].cx, 10 + (4327 / 65536.0f - 0.5f) * 2);
  EXPECT_FLOAT_EQ(path.circles[1].cy, 10 + (55578 / 65536.0f - 0.5f) * 2);
  EXPECT_FLOAT_EQ(path.circles[1].r, 0.9f);

  DabPath thin;
  DabJitter k = DabJitter::seeded(17);
  stamp_brush_dab(thin, 5, 5, 1, BrushTip::Pencil, 1, k);  // r = 1 px: no second circle
  EXPECT_EQ(thin.circles.size(), 1u);
  EXPECT_EQ(k.state, DabJitter::seeded(17).state);
}

TEST(StampBrushDab, TipShapes) {
  DabJitter j = DabJitter::seeded(17);
  DabPath water, crayon, tiny, bad;
  stamp_brush_dab(water, 1, 1, 2, BrushTip::Watercolor, 1, j);
  EXPECT_EQ(water.circles, (std::vector<DabCircle>{{1, 1, 2.7f}}));

  stamp_brush_dab(crayon, 0, 0, 10, BrushTip::Crayon, 1, j);
  ASSERT_EQ(crayon.circles.size(), 3u);  // three jittered circles, none at the centre
  DabJitter expect = DabJitter::seeded(17);
  for (const DabCircle& c : crayon.circles) {
    float u1 = expect.next(), u2 = expect.next(), u3 = expect.next();
    EXPECT_EQ(
        c, (DabCircle{(u1 - 0.5f) * 10 * 1.1f, (u2 - 0.5f) * 10 * 1.1f, (u3 * 0.4f + 0.35f) * 10}));
  }
  EXPECT_EQ(j.state, expect.state);

  stamp_brush_dab(tiny, 0, 0, 0.001f, BrushTip::Pen, 1, j);
  stamp_brush_dab(tiny, 0, 0, NAN, BrushTip::Pen, 1, j);
  EXPECT_EQ(tiny.circles, (std::vector<DabCircle>{{0, 0, 0.35f}, {0, 0, 0.35f}}));
  stamp_brush_dab(bad, INFINITY, 0, 1, BrushTip::Pen, 1, j);
  stamp_brush_dab(bad, 0, NAN, 1, BrushTip::Pen, 1, j);
  EXPECT_TRUE(bad.circles.empty());
}

TEST(StrokeDabPath, DabRadiiFromPressureTaperAndNib) {
  auto radii = [](const VectorStroke& s) {
    std::vector<float> r;
    for (const DabCircle& c : stroke_dab_path(s, 1, 17, std::nullopt).circles) r.push_back(c.r);
    return r;
  };
  // Spacing max(0.2 * 5, 0.65) = 1: ten steps, both ends included.
  auto plain = radii(make_stroke(BrushTip::Pen, "#000", 5, 1, 0, {{0, 0, 1}, {10, 0, 1}}));
  EXPECT_EQ(plain, std::vector<float>(11, 2.5f));
  // Each inner point gets a dab from both of its segments.
  EXPECT_EQ(
      radii(make_stroke(BrushTip::Pen, "#000", 5, 1, 0, {{0, 0, 1}, {2, 0, 1}, {4, 0, 1}})).size(),
      6u);
  // Two equal points: one step, two dabs in the same place.
  EXPECT_EQ(radii(make_stroke(BrushTip::Pen, "#000", 5, 1, 0, {{3, 3, 1}, {3, 3, 1}})).size(), 2u);
  // A single point ignores pressure.
  EXPECT_EQ(radii(make_stroke(BrushTip::Pen, "#000", 6, 1, 1, {{3, 3, 0.01f}})),
            std::vector<float>{3});

  // Pressure clamped to [0.35, 1.5].
  auto pressed = radii(make_stroke(BrushTip::Pen, "#000", 10, 1, 0, {{0, 0, 0}, {0, 20, 9}}));
  EXPECT_FLOAT_EQ(pressed.front(), 0.35f * 5);
  EXPECT_FLOAT_EQ(pressed.back(), 1.5f * 5);

  // Taper: ends at 0.14 of the radius, full width in the middle.
  auto tapered = radii(make_stroke(BrushTip::Pen, "#000", 10, 1, 1, {{0, 0, 1}, {100, 0, 1}}));
  EXPECT_FLOAT_EQ(tapered.front(), 0.14f * 5);
  EXPECT_FLOAT_EQ(tapered.back(), 0.14f * 5);
  EXPECT_FLOAT_EQ(tapered[tapered.size() / 2], 5);
  EXPECT_LT(tapered[2], tapered[5]);

  // Fountain nib: narrowest travelling 0.65 rad below the horizontal, full across it.
  float a = 0.65f, b = 0.65f + float(M_PI) / 2;
  auto narrow = radii(make_stroke(BrushTip::Fountain, "#000", 10, 1, 0,
                                  {{0, 0, 1}, {10 * std::cos(a), 10 * std::sin(a), 1}}));
  auto wide = radii(make_stroke(BrushTip::Fountain, "#000", 10, 1, 0,
                                {{0, 0, 1}, {10 * std::cos(b), 10 * std::sin(b), 1}}));
  EXPECT_NEAR(narrow[0], 0.55f * 5, 1e-4);
  EXPECT_NEAR(wide[0], 5, 1e-4);
}

TEST(StrokeDabPath, WindowKeepsExactlyTheCirclesThatTouchIt) {
  // Dabs far off the raster are skipped without being made; the jitter must come out the same.
  const DabWindow w{40, 30};
  auto touches = [&](const DabCircle& c) {
    return c.cx + c.r >= -1 && c.cy + c.r >= -1 && c.cx - c.r <= w.width + 1 &&
           c.cy - c.r <= w.height + 1;
  };
  std::vector<StrokePoint> long_way = {{-5000, 10, 1}, {20, 12, 0.5f},      {30, 8000, 1.4f},
                                       {25, 20, 1},    {6000, -4000, 0.2f}, {10, 10, 1}};
  for (BrushTip tip : {BrushTip::Pencil, BrushTip::Crayon, BrushTip::Pen})
    for (float size : {0.5f, 3.0f, 8.0f})  // pencil radii all under, across and over 1 pixel
      for (float taper : {0.0f, 0.8f}) {
        VectorStroke s = make_stroke(tip, "#000", size, 1, taper, long_way);
        DabPath all = stroke_dab_path(s, 1.5f, 23, std::nullopt);
        DabPath kept = stroke_dab_path(s, 1.5f, 23, w);
        std::vector<DabCircle> expected;
        for (const DabCircle& c : all.circles)
          if (touches(c)) expected.push_back(c);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(kept.circles, expected) << int(tip) << " size " << size << " taper " << taper;
      }
}

TEST(DrawStroke, OnePointDabHasDiameterSizeTimesScale) {
  PagePixmap pm = make_pixmap(40, 40);
  draw_stroke(pm, make_stroke(BrushTip::Pen, "#FF0000", 10, 1, 0, {{10, 10, 0.2f}}), 2, 17);
  EXPECT_NEAR(coverage(pm), M_PI * 10 * 10, 3);  // the rasteriser flattens to 0.1 px
  EXPECT_NEAR(column_coverage(pm, 20), 20, 0.5);
  EXPECT_EQ(pm.pixel_premultiplied(20, 20), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(pm.pixel_premultiplied(20, 31).a, 0);
  EXPECT_EQ(pm.pixel_premultiplied(31, 20).a, 0);

  PagePixmap pencil = make_pixmap(40, 40);
  draw_stroke(pencil, make_stroke(BrushTip::Pencil, "#000000", 10, 1, 0, {{10, 10, 1}}), 2, 17);
  double area = coverage(pencil) * 255 / max_alpha(pencil);  // alpha 217: factor 0.85
  EXPECT_GT(area, M_PI * 8.8 * 8.8 + 5);                     // the 0.88 circle plus a jittered one
  EXPECT_LT(area, M_PI * 10 * 10);
}

TEST(DrawStroke, AlphaFromColourOpacityAndTip) {
  struct Case {
    BrushTip tip;
    const char* hex;
    float opacity;
    uint8_t alpha;
  };
  const Case cases[] = {
      {BrushTip::Pen, "#000000", 0, 5},       // factor clamped at 0.02
      {BrushTip::Pen, "#000000", 0.5f, 128},  // 127.5 rounds away from zero
      {BrushTip::Pen, "#000000", 3, 255},    {BrushTip::Pen, "#00000080", 1, 128},
      {BrushTip::Pen, "#000000", NAN, 0},    {BrushTip::Marker, "#000000", 1, 133},  // 0.52
      {BrushTip::Marker, "#000000", 0, 5},   {BrushTip::Watercolor, "#000000", 0.5f, 48},
      {BrushTip::Pencil, "#000000", 2, 255},  // over 1 after the tip factor counts as 1
      {BrushTip::Crayon, "#000000", 1, 224}, {BrushTip::Pen, "#00000000", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stroke_paint(make_stroke(c.tip, c.hex, 1, c.opacity, 0, {})).color.a, c.alpha)
        << c.hex << " " << c.opacity;
    PagePixmap pm = make_pixmap(24, 24);
    draw_stroke(pm, make_stroke(c.tip, c.hex, 16, c.opacity, 0, {{12, 12, 1}}), 1, 17);
    EXPECT_EQ(max_alpha(pm), c.alpha) << c.hex << " " << c.opacity;
  }
  EXPECT_EQ(stroke_paint(make_stroke(BrushTip::Pen, "nonsense", 1, 1, 0, {})).color,
            (Rgba8{255, 255, 255, 255}));
}

TEST(DrawStroke, OverlappingDabsDoNotBuildUp) {
  PagePixmap single = make_pixmap(40, 40), dense = make_pixmap(40, 40);
  draw_stroke(single, make_stroke(BrushTip::Pen, "#3366CC80", 12, 1, 0, {{20, 20, 1}}), 1, 17);
  std::vector<StrokePoint> scribble;
  for (int i = 0; i < 60; ++i) scribble.push_back({20 + (i % 5) * 0.4f, 20 + (i % 7) * 0.3f, 1});
  draw_stroke(dense, make_stroke(BrushTip::Pen, "#3366CC80", 12, 1, 0, scribble), 1, 17);
  EXPECT_EQ(dense.pixel_premultiplied(21, 21), single.pixel_premultiplied(20, 20));
  EXPECT_EQ(max_alpha(dense), 128);
}

TEST(DrawStroke, EraserClearsWhateverItsColourSays) {
  PagePixmap a = make_pixmap(30, 30);
  a.fill({200, 40, 10, 255});
  PagePixmap b = a;
  draw_stroke(a, make_stroke(BrushTip::Eraser, "#FF0000", 8, 1, 0, {{5, 15.5f, 1}, {25, 15.5f, 1}}),
              1, 17);
  draw_stroke(
      b, make_stroke(BrushTip::Eraser, "#00FF0010", 8, 0.01f, 0, {{5, 15.5f, 1}, {25, 15.5f, 1}}),
      1, 17);
  EXPECT_EQ(a.data, b.data);
  EXPECT_EQ(a.pixel_premultiplied(15, 15), (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(a.pixel_premultiplied(15, 2), (Rgba8{200, 40, 10, 255}));
  bool partial = false;  // anti-aliased edges keep the uncovered share
  for (uint32_t y = 0; y < 30; ++y) {
    Rgba8 p = a.pixel_premultiplied(15, y);
    if (p.a > 0 && p.a < 255) partial = true;
  }
  EXPECT_TRUE(partial);
}

TEST(DrawStroke, MarkerMultipliesOverColour) {
  PagePixmap pm = make_pixmap(20, 20);
  pm.fill({200, 100, 50, 255});
  draw_stroke(pm, make_stroke(BrushTip::Marker, "#808080", 12, 1, 0, {{10, 10, 1}}), 1, 17);
  // Multiply with alpha a = 133/255: d (1 - a) + (128 / 255) a d.
  auto expect = [](double d) {
    double a = 133 / 255.0;
    return d * (1 - a) + 128 / 255.0 * a * d;
  };
  Rgba8 p = pm.pixel_premultiplied(10, 10);
  EXPECT_NEAR(p.r, expect(200), 1.5);
  EXPECT_NEAR(p.g, expect(100), 1.5);
  EXPECT_NEAR(p.b, expect(50), 1.5);
  EXPECT_EQ(p.a, 255);

  PagePixmap bare = make_pixmap(20, 20);  // on nothing it shows its own colour
  draw_stroke(bare, make_stroke(BrushTip::Marker, "#808080", 12, 1, 0, {{10, 10, 1}}), 1, 17);
  EXPECT_EQ(bare.pixel_premultiplied(10, 10), premultiply({128, 128, 128, 133}));
}

TEST(DrawStroke, TaperThinsBothEndsOnlyWhenActive) {
  auto draw = [](float taper, float length) {
    PagePixmap pm = make_pixmap(130, 40);
    draw_stroke(
        pm,
        make_stroke(BrushTip::Pen, "#000000", 12, 1, taper, {{10, 20, 1}, {10 + length, 20, 1}}), 1,
        17);
    return pm;
  };
  PagePixmap tapered = draw(1, 100), flat = draw(0, 100);
  EXPECT_LT(column_coverage(tapered, 12), 0.5 * column_coverage(tapered, 60));
  EXPECT_LT(column_coverage(tapered, 107), 0.5 * column_coverage(tapered, 60));
  EXPECT_NEAR(column_coverage(tapered, 60), 12, 0.2);
  EXPECT_NEAR(column_coverage(flat, 12), column_coverage(flat, 60), 0.2);
  EXPECT_EQ(draw(0.01f, 100).data, flat.data);
  EXPECT_EQ(draw(1, 2).data, draw(0, 2).data);
}

TEST(DrawStroke, SameSeedIsBitIdenticalAndSeedMovesOnlyJitteredTips) {
  std::vector<StrokePoint> pts;
  for (int i = 0; i < 30; ++i)
    pts.push_back({5 + i * 2.0f, 20 + 8 * std::sin(i * 0.4f), 0.6f + i * 0.03f});
  for (BrushTip tip : ALL_TIPS) {
    VectorStroke s = make_stroke(tip, "#224466", 6, 0.9f, 0.5f, pts);
    auto draw = [&](uint64_t seed) {
      PagePixmap pm = make_pixmap(70, 40);
      pm.fill({250, 240, 200, 255});
      draw_stroke(pm, s, 1, seed);
      return pm.data;
    };
    auto first = draw(17);
    EXPECT_EQ(draw(17), first) << int(tip);
    bool jittered = tip == BrushTip::Pencil || tip == BrushTip::Crayon;
    EXPECT_EQ(draw(18) != first, jittered) << int(tip);
  }
}

TEST(DrawStroke, DegenerateStrokesDrawNothingOrStayInBounds) {
  PagePixmap pm = make_pixmap(16, 16);
  draw_stroke(pm, make_stroke(BrushTip::Pen, "#000000", 4, 1, 0, {}), 1, 17);
  draw_stroke(pm, make_stroke(BrushTip::Pen, "#000000", 4, 1, 0, {{NAN, 3, 1}, {4, 4, 1}}), 1, 17);
  draw_stroke(pm, make_stroke(BrushTip::Pen, "#000000", 4, 1, 0, {{-1e30f, 3, 1}, {1e30f, 3, 1}}),
              NAN, 17);
  EXPECT_EQ(max_alpha(pm), 0);

  // Segments spanning the float range only cost the dabs near the raster.
  draw_stroke(pm,
              make_stroke(BrushTip::Crayon, "#000000", 4, 1, 0.5f, {{-3e38f, 8, 1}, {3e38f, 8, 1}}),
              1, 17);
  for (BrushTip tip : {BrushTip::Pen, BrushTip::Pencil})
    draw_stroke(pm, make_stroke(tip, "#000000", 4, 1, 0.5f, {{-1e30f, 8, 0.2f}, {1e30f, 8, 1}}), 1,
                17);
  EXPECT_EQ(pm.pixel_premultiplied(8, 8).a, 0);  // its dabs lie ~1e20 units apart
  draw_stroke(pm, make_stroke(BrushTip::Pen, "#000000", 4, 1, 0, {{-1e6f, 8, 1}, {1e6f, 8, 1}}), 1,
              17);
  EXPECT_EQ(pm.pixel_premultiplied(8, 8).a, 255);
}

TEST(DrawStroke, HugeCirclesStayCorrect) {
  // Edges crossing the raster at x = 10: within cairo's coordinate range, and far past it.
  for (float radius : {1.5e6f, 16777216.0f}) {
    PagePixmap pm = make_pixmap(20, 20);
    draw_stroke(pm, make_stroke(BrushTip::Pen, "#000000", 2 * radius, 1, 0, {{10 - radius, 10, 1}}),
                1, 17);
    EXPECT_EQ(pm.pixel_premultiplied(5, 10).a, 255) << radius;
    EXPECT_EQ(pm.pixel_premultiplied(5, 0).a, 255) << radius;
    EXPECT_EQ(pm.pixel_premultiplied(15, 10).a, 0) << radius;
    EXPECT_LT(column_coverage(pm, 10), 0.1) << radius;
    EXPECT_GT(column_coverage(pm, 9), 19.5) << radius;
  }

  const float r = 16777216.0f;
  PagePixmap edge = make_pixmap(20, 20);
  draw_stroke(edge, make_stroke(BrushTip::Pen, "#000000", 2 * r, 1, 0, {{10 - r, 10, 1}}), 1, 17);
  // Wound like ordinary circles: one inside it adds nothing instead of cutting a hole.
  PagePixmap both = make_pixmap(20, 20);
  fill_dab_path(both, DabPath{{{10 - r, 10, r}, {5, 10, 3}}, std::nullopt},
                {{0, 0, 0, 255}, CAIRO_OPERATOR_OVER});
  EXPECT_EQ(both.data, edge.data);

  PagePixmap inside = make_pixmap(20, 20);
  draw_stroke(inside, make_stroke(BrushTip::Pen, "#000000", 2 * r, 1, 0, {{3 * r / 4, 10, 1}}), 1,
              17);
  EXPECT_NEAR(coverage(inside), 400, 0.01);
  fill_dab_path(inside, DabPath{{{3 * r / 4, 10, r}, {5, 10, 3}}, std::nullopt},
                {{0, 0, 0, 0}, CAIRO_OPERATOR_CLEAR});
  EXPECT_EQ(max_alpha(inside), 0);
}

// ---- Our fill against cairo's ----

DabPath with_radii_moved(const DabPath& path, float by) {
  DabPath moved;
  for (const DabCircle& c : path.circles)
    moved.circles.push_back({c.cx, c.cy, std::max(c.r + by, 0.0f)});
  return moved;
}

// Every colour and alpha in turn, transparent and opaque included.
PagePixmap make_backdrop(uint32_t w, uint32_t h) {
  PagePixmap pm = make_pixmap(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      uint32_t a = (x * 7 + y * 3) % 300;  // runs of 0 and 255
      pm.set_pixel_straight(x, y,
                            {uint8_t(x * 29), uint8_t(y * 13), uint8_t((x ^ y) * 5),
                             uint8_t(a < 40    ? 0
                                     : a > 250 ? 255
                                               : a)});
    }
  return pm;
}

// Cairo flattens each circle to within 0.1 pixel inside it (its Bézier circle bulging out by
// under 0.02), and the two fills sample coverage on rows up to 1/8 pixel apart. So each pixel of
// ours lies between cairo's fills of the circles shrunk by 0.15 and grown by 0.25 pixel: every
// operator is monotone in coverage, channel by channel; the slack is for rounding (multiply
// rounds three products where over rounds two). Pixels
// inside the shrunk circles must come out exactly as cairo's own fill, pixels outside the grown
// ones untouched.
void expect_matches_cairo(const DabPath& path, const StrokePaint& paint, uint32_t w, uint32_t h,
                          const std::string& what) {
  const PagePixmap backdrop = make_backdrop(w, h);
  PagePixmap ours = backdrop, cairo = backdrop, low = backdrop, high = backdrop;
  const DabPath inner = with_radii_moved(path, -0.15f), outer = with_radii_moved(path, 0.25f);
  fill_dab_path(ours, path, paint);
  fill_dab_path_slow(cairo, path, paint);
  fill_dab_path_slow(low, inner, paint);
  fill_dab_path_slow(high, outer, paint);
  PagePixmap inside = make_pixmap(w, h), reach = make_pixmap(w, h);
  const StrokePaint white{{255, 255, 255, 255}, CAIRO_OPERATOR_OVER};
  fill_dab_path_slow(inside, inner, white);
  fill_dab_path_slow(reach, outer, white);
  const int slack = paint.op == CAIRO_OPERATOR_MULTIPLY ? 2 : 1;
  int failures = 0;
  for (uint32_t y = 0; y < h && failures < 5; ++y)
    for (uint32_t x = 0; x < w && failures < 5; ++x) {
      const size_t i = ours.offset(x, y);
      const auto at = [&](uint32_t px, uint32_t py) {
        return " at " + std::to_string(px) + "," + std::to_string(py);
      };
      if (inside.data[i + 3] == 255) {
        failures += ours.pixel_premultiplied(x, y) != cairo.pixel_premultiplied(x, y);
        EXPECT_EQ(ours.pixel_premultiplied(x, y), cairo.pixel_premultiplied(x, y))
            << what << at(x, y);
      } else if (reach.data[i + 3] == 0) {
        failures += ours.pixel_premultiplied(x, y) != backdrop.pixel_premultiplied(x, y);
        EXPECT_EQ(ours.pixel_premultiplied(x, y), backdrop.pixel_premultiplied(x, y))
            << what << at(x, y);
      } else {
        for (size_t c = i; c < i + 4; ++c) {
          const int lo = std::min(low.data[c], high.data[c]) - slack;
          const int hi = std::max(low.data[c], high.data[c]) + slack;
          failures += ours.data[c] < lo || ours.data[c] > hi;
          EXPECT_TRUE(ours.data[c] >= lo && ours.data[c] <= hi)
              << what << at(x, y) << " channel " << c - i << ": " << int(ours.data[c])
              << " outside [" << lo << ", " << hi << "]";
        }
      }
    }
}

TEST(FillDabPath, MatchesTheCairoFillOverEveryTipSizeAndScale) {
  // Crossing back over itself (disjoint spans on one row, dabs piling up) and off the right edge.
  const std::vector<StrokePoint> zigzag = {
      {8, 12, 0.5f}, {50, 20, 1.2f}, {14, 34, 0.8f}, {40, 6, 1}, {66, 40, 1}};
  const char* colours[] = {"#17263C", "#3A7FD0C0", "#A03020", "#F0E0D060"};
  for (float scale : {1.0f, 4.17f}) {
    const uint32_t w = uint32_t(std::ceil(60 * scale)), h = uint32_t(std::ceil(45 * scale));
    for (float size : {0.4f, 1.5f, 4.0f, 12.0f, 40.0f})
      for (size_t t = 0; t < std::size(ALL_TIPS); ++t) {
        const BrushTip tip = ALL_TIPS[t];
        const std::string what = "tip " + std::to_string(int(tip)) + " size " +
                                 std::to_string(size) + " scale " + std::to_string(scale);
        VectorStroke s = make_stroke(tip, colours[t % 4], size, 0.8f, 0.6f, zigzag);
        const StrokePaint paint = stroke_paint(s);
        expect_matches_cairo(stroke_dab_path(s, scale, 17, DabWindow{w, h}), paint, w, h, what);
        s.points = {{30, 22, 1}};
        expect_matches_cairo(stroke_dab_path(s, scale, 17, DabWindow{w, h}), paint, w, h,
                             what + " one dab");
        DabPath dotted;  // separate dabs, some cut by the raster's edges
        for (int k = -1; k < 8; ++k)
          dotted.add_circle((k * 9 + 2) * scale, (k * 7 - 3) * scale, size * scale);
        expect_matches_cairo(dotted, paint, w, h, what + " dotted");
      }
  }
  // Radii either side of where float gives way to double, edges crossing the raster.
  for (float r : {4000.0f, 5000.0f}) {
    const DabPath giant{{{10.3f - r, 20, r}, {30, 40.6f + r, r}, {25, 20, 6}}, std::nullopt};
    expect_matches_cairo(giant, {{20, 40, 60, 200}, CAIRO_OPERATOR_OVER}, 60, 45,
                         "radius " + std::to_string(r));
  }
}

TEST(FillDabPath, DabAreaIsExact) {
  // Sub-pixel dabs meet few of the eight sample rows a pixel has: hence the floor on the
  // tolerance. Cairo's fill of the same dab is smaller by at most its 0.1 pixel flattening.
  const StrokePaint white{{255, 255, 255, 255}, CAIRO_OPERATOR_OVER};
  for (float r : {0.35f, 0.6f, 1.2f, 3.3f, 8.0f, 60.0f})
    for (int k = 0; k < 16; ++k) {
      const DabPath dab{{{70 + k / 16.0f, 70 + k * 5 % 16 / 16.0f, r}}, std::nullopt};
      PagePixmap ours = make_pixmap(140, 140), cairo = make_pixmap(140, 140);
      fill_dab_path(ours, dab, white);
      fill_dab_path_slow(cairo, dab, white);
      const double area = M_PI * r * r;
      EXPECT_NEAR(coverage(ours), area, std::max(0.01 * area, 0.03)) << r << " " << k;
      EXPECT_GE(coverage(ours), coverage(cairo)) << r << " " << k;
      EXPECT_LE(coverage(ours) - coverage(cairo), 0.1 * 2 * M_PI * r) << r << " " << k;
    }
}

TEST(StrokeCoverageCache, DrawsWhatDrawStrokeDrawsOnEveryRasterAndOnRepeats) {
  // Disjoint pieces on one row, dabs off the edges, every blend; drawn twice onto each of two
  // backdrops, as a stroke lands on a fill source and on its own layer.
  const std::vector<StrokePoint> zigzag = {
      {-6, 12, 0.5f}, {50, 20, 1.2f}, {14, 34, 0.8f}, {40, 6, 1}, {66, 40, 1}};
  for (BrushTip tip : ALL_TIPS)
    for (float size : {0.4f, 4.0f, 30.0f}) {
      const VectorStroke s = make_stroke(tip, "#A03020C0", size, 0.8f, 0.6f, zigzag);
      StrokeCoverageCache cache;
      PagePixmap plain[2] = {make_backdrop(60, 45), make_pixmap(60, 45)};
      PagePixmap cached[2] = {plain[0], plain[1]};
      for (int round = 0; round < 2; ++round)
        for (int k = 0; k < 2; ++k) {
          draw_stroke(plain[k], s, 1.3f, 17);
          cache.draw(cached[k], s, 1.3f, 17);
          ASSERT_EQ(cached[k].data, plain[k].data) << int(tip) << " " << size << " " << k;
        }
      // Another size or seed is rasterised anew, not taken from the kept one.
      PagePixmap small = make_pixmap(30, 20), small_plain = small;
      cache.draw(small, s, 1.3f, 17);
      draw_stroke(small_plain, s, 1.3f, 17);
      EXPECT_EQ(small.data, small_plain.data);
      PagePixmap seeded = make_pixmap(60, 45), seeded_plain = seeded;
      cache.draw(seeded, s, 1.3f, 18);
      draw_stroke(seeded_plain, s, 1.3f, 18);
      EXPECT_EQ(seeded.data, seeded_plain.data);
    }
}

TEST(StrokeCoverageCache, StrokesBeyondTheBudgetAreStillDrawn) {
  const VectorStroke s = make_stroke(BrushTip::Pen, "#17263C", 8, 1, 0, {{5, 5, 1}, {30, 20, 1}});
  StrokeCoverageCache cache(0);
  PagePixmap a = make_pixmap(40, 30), b = a;
  cache.draw(a, s, 1, 17);
  cache.draw(a, s, 1, 17);
  draw_stroke(b, s, 1, 17);
  draw_stroke(b, s, 1, 17);
  EXPECT_EQ(a.data, b.data);
  EXPECT_GT(max_alpha(a), 0);
}

// The compositing written out pixel by pixel, as pixman rounds it: c x m / 255 rounded, sums
// saturated at 255.
uint32_t mul8(uint32_t a, uint32_t b) {
  const uint32_t t = a * b + 0x80;
  return (t + (t >> 8)) >> 8;
}

void composite_by_hand(PagePixmap& target, const DabCoverage& c, const StrokePaint& paint) {
  auto to_byte = [](double v) { return uint32_t(uint16_t(v * 65535.0 + 0.5) >> 8); };
  const double a = paint.color.a / 255.0;
  const uint32_t src[4] = {to_byte(paint.color.r / 255.0 * a), to_byte(paint.color.g / 255.0 * a),
                           to_byte(paint.color.b / 255.0 * a), to_byte(a)};
  for (int y = 0; y < c.height; ++y)
    for (uint32_t k = c.row_runs[y]; k < c.row_runs[y + 1]; ++k)
      for (int x = c.runs[k].from; x < c.runs[k].end; ++x) {
        const uint32_t m = c.mask[c.runs[k].mask + uint32_t(x - c.runs[k].from)];
        uint8_t* d = target.data.data() + target.offset(uint32_t(c.x0 + x), uint32_t(c.y0 + y));
        uint32_t s[4], out[4];
        for (int i = 0; i < 4; ++i) s[i] = mul8(src[i], m);
        for (int i = 0; i < 4; ++i)
          out[i] = paint.op == CAIRO_OPERATOR_CLEAR ? mul8(d[i], 255 - m)
                   : paint.op == CAIRO_OPERATOR_OVER
                       ? std::min(s[i] + mul8(d[i], 255 - s[3]), 255u)
                       : std::min(mul8(d[i], s[i]) + std::min(mul8(s[i], 255 - d[3]) +
                                                                  mul8(d[i], 255 - s[3]),
                                                              255u),
                                  255u);
        for (int i = 0; i < 4; ++i) d[i] = uint8_t(out[i]);
      }
}

TEST(FillDabPath, CompositesEachPixelAsWrittenOut) {
  // Wide and narrow runs (whole vector blocks and their tails), over every backdrop alpha.
  const StrokePaint paints[] = {{{200, 90, 30, 180}, CAIRO_OPERATOR_OVER},
                                {{40, 200, 120, 255}, CAIRO_OPERATOR_OVER},
                                {{230, 120, 60, 140}, CAIRO_OPERATOR_MULTIPLY},
                                {{0, 0, 0, 255}, CAIRO_OPERATOR_CLEAR}};
  DabPath path;
  for (int k = 0; k < 12; ++k) path.add_circle(4.0f + k * 5.3f, 6.0f + k * 3.1f, 0.6f + k * 1.7f);
  const DabCoverage coverage = dab_path_coverage(path, 70, 50);
  ASSERT_FALSE(coverage.runs.empty());
  for (const StrokePaint& paint : paints) {
    PagePixmap by_hand = make_backdrop(70, 50), filled = by_hand, composited = by_hand;
    composite_by_hand(by_hand, coverage, paint);
    fill_dab_path(filled, path, paint);
    composite_dab_coverage(composited, coverage, paint);
    EXPECT_EQ(filled.data, by_hand.data) << paint.op;
    EXPECT_EQ(composited.data, by_hand.data) << paint.op;
  }
}

TEST(FillDabPath, VectorCoverageIsTheScalarOne) {
  // Circles crossing every count of sample rows modulo eight, at sub-pixel offsets, overlapping
  // and apart, some cut by the raster's edges; and the strokes of every tip.
  DabPath path;
  DabJitter jitter = DabJitter::seeded(5);
  for (int k = 0; k < 400; ++k)
    path.add_circle(jitter.next() * 90 - 5, jitter.next() * 70 - 5, 0.2f + jitter.next() * 9);
  std::vector<DabPath> paths = {path};
  for (BrushTip tip : ALL_TIPS)
    paths.push_back(stroke_dab_path(
        make_stroke(tip, "#102030", 7, 1, 0.5f, {{3, 5, 0.4f}, {60, 50, 1.3f}, {20, 60, 1}}), 1.1f,
        17, DabWindow{80, 64}));
  for (size_t i = 0; i < paths.size(); ++i) {
    const DabCoverage fast = dab_path_coverage(paths[i], 80, 64);
    const DabCoverage slow = dab_path_coverage_scalar(paths[i], 80, 64);
    ASSERT_FALSE(slow.runs.empty()) << i;
    EXPECT_EQ(fast.mask, slow.mask) << i;
    EXPECT_EQ(fast.row_runs, slow.row_runs) << i;
  }
}

}  // namespace
}  // namespace vx
