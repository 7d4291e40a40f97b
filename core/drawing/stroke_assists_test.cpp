#include "core/drawing/stroke_assists.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vx {
namespace {

using Points = std::vector<StrokePoint>;

// ---- Smoothing ----

TEST(SmoothStroke, Table) {
  const Points tri = {{0, 0, 0.2f}, {10, 10, 0.5f}, {20, 0, 0.9f}};
  struct Case {
    const char* what;
    Points in;
    float strength;
    Points want;
  };
  const Case cases[] = {
      {"two points never move", {{0, 0, 1}, {9, 9, 1}}, 1.0f, {{0, 0, 1}, {9, 9, 1}}},
      {"0.01 is no smoothing", tri, 0.01f, tri},
      {"negative is no smoothing", tri, -3.0f, tri},
      {"NaN is no smoothing", tri, std::nanf(""), tri},
      // k = 1: five passes, each halving the middle point's distance to the midpoint (10, 0).
      {"full strength", tri, 1.0f, {{0, 0, 0.2f}, {10, 0.3125f, 0.5f}, {20, 0, 0.9f}}},
      // k = 0.35: two passes of 0.175 each: 10 * 0.825^2.
      {"default strength", tri, 0.35f, {{0, 0, 0.2f}, {10, 6.80625f, 0.5f}, {20, 0, 0.9f}}},
      // k = 0.5: three passes; each reads only the previous pass, so both inner points of
      // a step move together (a Gauss-Seidel sweep would give different values).
      {"passes read the previous pass",
       {{0, 0, 1}, {0, 8, 1}, {0, 8, 1}, {0, 0, 1}},
       0.5f,
       {{0, 0, 1}, {0, 8 * 0.875f * 0.875f * 0.875f, 1}, {0, 8 * 0.875f * 0.875f * 0.875f, 1},
        {0, 0, 1}}},
  };
  for (const Case& c : cases) {
    Points got = smooth_stroke(c.in, c.strength);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_FLOAT_EQ(got[i].x, c.want[i].x) << c.what << " point " << i;
      EXPECT_FLOAT_EQ(got[i].y, c.want[i].y) << c.what << " point " << i;
      EXPECT_EQ(got[i].pressure, c.want[i].pressure) << c.what << " point " << i;
    }
  }
}

TEST(SmoothStroke, HugeStrengthStaysBoundedAndFinite) {
  // From a damaged preferences file: must neither loop for ages nor produce NaN/inf.
  Points zigzag;
  for (int i = 0; i < 200; ++i) zigzag.push_back({float(i), i % 2 ? 50.0f : -50.0f, 1});
  for (float k : {1e30f, std::numeric_limits<float>::infinity()}) {
    Points got = smooth_stroke(zigzag, k);
    ASSERT_EQ(got.size(), zigzag.size());
    for (const StrokePoint& p : got) ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << k;
    // Acts as the largest strength.
    EXPECT_EQ(got, smooth_stroke(zigzag, MAX_SMOOTH_STRENGTH));
  }
}

// ---- Perspective snap ----

PerspectiveConfig config(PerspectiveMode mode, CanvasPoint vp1 = {}, CanvasPoint vp2 = {},
                         CanvasPoint vp3 = {}) {
  PerspectiveConfig c = PerspectiveConfig::create_default();
  c.mode = mode;
  c.vp1 = vp1;
  c.vp2 = vp2;
  c.vp3 = vp3;
  c.snap_enabled = true;
  return c;
}

TEST(SnapStroke, Table) {
  using M = PerspectiveMode;
  const CanvasPoint s{100, 100};
  struct Case {
    const char* what;
    PerspectiveConfig cfg;
    CanvasPoint current;
    CanvasPoint want;
  };
  PerspectiveConfig no_snap = config(M::TwoPoint, {300, 100}, {100, 300});
  no_snap.snap_enabled = false;
  const Case cases[] = {
      {"snap disabled", no_snap, {150, 103}, {150, 103}},
      {"mode off", config(M::Off), {150, 103}, {150, 103}},
      {"pointer within 2 of the start", config(M::OnePoint, {100, 300}), {101, 101.5}, {101, 101.5}},
      // Towards vp1 (45 degrees down-right) beats both axes.
      {"one point: towards vp1", config(M::OnePoint, {200, 200}), {150, 140}, {145, 145}},
      // The line through the start runs both ways: a pointer behind it still projects.
      {"one point: backwards along vp1", config(M::OnePoint, {200, 200}), {60, 50}, {55, 55}},
      {"one point: vp1 too close, axes only", config(M::OnePoint, {105, 105}), {150, 140}, {150, 100}},
      {"one point: horizontal axis", config(M::OnePoint, {100, 500}), {150, 110}, {150, 100}},
      {"two point: towards vp2", config(M::TwoPoint, {300, 100}, {100, 300}), {104, 150}, {100, 150}},
      {"two point: nearest of four lines", config(M::TwoPoint, {300, 100}, {100, 300}), {150, 140},
       {150, 100}},
      {"three point: vp3", config(M::ThreePoint, {0, 100}, {100, 0}, {200, 200}), {150, 152},
       {151, 151}},
      {"three point: no axes", config(M::ThreePoint, {200, 200}, {103, 103}, {97, 96}), {150, 100},
       {125, 125}},
      {"three point: all points too close, no snap",
       config(M::ThreePoint, {104, 104}, {96, 100}, {100, 107}), {150, 120}, {150, 120}},
      {"isometric: straight below", config(M::Isometric), {100, 160}, {100, 160}},
      {"fisheye: radial", config(M::Fisheye, {200, 200}), {150, 140}, {145, 145}},
      {"fisheye: perpendicular", config(M::Fisheye, {200, 200}), {62, 136}, {63, 137}},
  };
  for (const Case& c : cases) {
    CanvasPoint got = snap_stroke_to_perspective(c.cfg, s, c.current);
    EXPECT_NEAR(got.x, c.want.x, 1e-9) << c.what;
    EXPECT_NEAR(got.y, c.want.y, 1e-9) << c.what;
  }
}

TEST(SnapStroke, IsometricDiagonalsAndTies) {
  const CanvasPoint s{0, 0};
  const double c30 = 0.8660254037844387, s30 = 0.49999999999999994;
  // On the rising 30-degree line.
  CanvasPoint up = snap_stroke_to_perspective(config(PerspectiveMode::Isometric), s, {c30 * 10, -s30 * 10});
  EXPECT_NEAR(up.x, c30 * 10, 1e-9);
  EXPECT_NEAR(up.y, -s30 * 10, 1e-9);
  // Straight to the right lies exactly between the two 30-degree lines: the falling one,
  // listed first, wins.
  CanvasPoint right = snap_stroke_to_perspective(config(PerspectiveMode::Isometric), s, {10, 0});
  EXPECT_NEAR(right.x, c30 * c30 * 10, 1e-9);
  EXPECT_GT(right.y, 0);
}

TEST(SnapStroke, FisheyeCentreOnTheStartSnapsToAnAxis) {
  // The radial vector is zero, so its candidates are the start itself; an axis is nearer.
  CanvasPoint got =
      snap_stroke_to_perspective(config(PerspectiveMode::Fisheye, {100, 100}), {100, 100}, {130, 104});
  EXPECT_EQ(got, (CanvasPoint{130, 100}));
}

TEST(GuideDirections, UnitVectorsInOrderSkippingNearPoints) {
  const CanvasPoint vps[] = {{103, 104}, {100, 50}, {108, 100}, {108.5, 100}, {130, 140}};
  auto dirs = guide_directions(vps, {100, 100});
  // (103, 104) is exactly 5 away and (108, 100) exactly 8: both left out.
  ASSERT_EQ(dirs.size(), 3u);
  EXPECT_EQ(dirs[0], (CanvasPoint{0, -1}));
  EXPECT_EQ(dirs[1], (CanvasPoint{1, 0}));
  EXPECT_NEAR(dirs[2].x, 0.6, 1e-15);
  EXPECT_NEAR(dirs[2].y, 0.8, 1e-15);
}

// ---- Symmetry ----

TEST(MirrorStroke, Table) {
  using S = SymmetryMode;
  const Points in = {{10, 20, 0.5f}, {30, 5, 1}};
  struct Case {
    SymmetryMode mode;
    std::vector<Points> want;
  };
  const Case cases[] = {
      {S::Off, {in}},
      {S::VerticalMirror, {in, {{90, 20, 0.5f}, {70, 5, 1}}}},
      {S::HorizontalMirror, {in, {{10, 180, 0.5f}, {30, 195, 1}}}},
      {S::Quadrant,
       {in, {{90, 20, 0.5f}, {70, 5, 1}}, {{10, 180, 0.5f}, {30, 195, 1}},
        {{90, 180, 0.5f}, {70, 195, 1}}}},
  };
  for (const Case& c : cases) EXPECT_EQ(mirror_stroke(in, c.mode, 100, 200), c.want) << int(c.mode);
}

TEST(MirrorStroke, EdgesInSinglePrecision) {
  EXPECT_EQ(mirror_stroke({}, SymmetryMode::Quadrant, 768, 1152), std::vector<Points>(4));
  // The extent is narrowed to float before subtracting: 7.4 here would mean double maths.
  const Points one = {{0.3f, 3.3f, 1}};
  auto quad = mirror_stroke(one, SymmetryMode::Quadrant, 7.7, 7.7);
  EXPECT_EQ(quad[3][0].x, 7.39999962f);
  EXPECT_EQ(quad[3][0].y, 4.39999962f);
  // Beyond the float range: infinity, not undefined behaviour.
  EXPECT_EQ(mirror_stroke(one, SymmetryMode::HorizontalMirror, 0, 1e300)[1][0].y,
            std::numeric_limits<float>::infinity());
}

}  // namespace
}  // namespace vx
