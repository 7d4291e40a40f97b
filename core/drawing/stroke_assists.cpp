#include "core/drawing/stroke_assists.h"

#include <cmath>
#include <limits>

namespace vx {

// ---- Smoothing ----

std::vector<StrokePoint> smooth_stroke(std::span<const StrokePoint> points, float strength) {
  std::vector<StrokePoint> cur(points.begin(), points.end());
  // A NaN strength fails the test too and leaves the points alone.
  if (cur.size() < 3 || !(strength > 0.01f)) return cur;
  const float k = std::fmin(strength, MAX_SMOOTH_STRENGTH);
  const auto passes = static_cast<unsigned>(std::ceil(5.0f * k));  // 1..10 after the bound

  std::vector<StrokePoint> prev(cur.size());
  for (unsigned pass = 0; pass < passes; ++pass) {
    prev.swap(cur);  // every pass reads only the previous pass's points
    cur = prev;
    for (size_t i = 1; i + 1 < prev.size(); ++i) {
      const StrokePoint& a = prev[i - 1];
      const StrokePoint& p = prev[i];
      const StrokePoint& b = prev[i + 1];
      cur[i].x = p.x + ((a.x + b.x) - (p.x + p.x)) * 0.25f * k;
      cur[i].y = p.y + ((a.y + b.y) - (p.y + p.y)) * 0.25f * k;
    }
  }
  return cur;
}

// ---- Perspective snap ----

std::vector<CanvasPoint> guide_directions(std::span<const CanvasPoint> vanishing_points,
                                          CanvasPoint start) {
  std::vector<CanvasPoint> out;
  for (const CanvasPoint& vp : vanishing_points) {
    double vx_ = vp.x - start.x, vy_ = vp.y - start.y;
    double d = std::hypot(vx_, vy_);
    // A vanishing point on top of the start has no usable direction.
    if (d > 8.0) out.push_back({vx_ / d, vy_ / d});
  }
  return out;
}

namespace {

constexpr CanvasPoint AXIS_X{1, 0}, AXIS_Y{0, 1};

std::vector<CanvasPoint> mode_directions(const PerspectiveConfig& c, CanvasPoint start) {
  std::vector<CanvasPoint> dirs;
  switch (c.mode) {
    case PerspectiveMode::Off: break;
    case PerspectiveMode::OnePoint: {
      const CanvasPoint vps[] = {c.vp1};
      dirs = guide_directions(vps, start);
      dirs.insert(dirs.end(), {AXIS_X, AXIS_Y});
      break;
    }
    case PerspectiveMode::TwoPoint: {
      const CanvasPoint vps[] = {c.vp1, c.vp2};
      dirs = guide_directions(vps, start);
      dirs.insert(dirs.end(), {AXIS_X, AXIS_Y});
      break;
    }
    case PerspectiveMode::ThreePoint: {
      const CanvasPoint vps[] = {c.vp1, c.vp2, c.vp3};
      dirs = guide_directions(vps, start);
      break;
    }
    case PerspectiveMode::Isometric:
      // Vertical and the two 30-degree rising and falling directions.
      dirs = {{0, 1}, {0.8660254037844387, 0.49999999999999994},
              {0.8660254037844387, -0.49999999999999994}};
      break;
    case PerspectiveMode::Fisheye: {
      double rx = c.vp1.x - start.x, ry = c.vp1.y - start.y;
      // At least 1, so a centre on the start gives a zero vector instead of NaN.
      double len = std::fmax(std::hypot(rx, ry), 1.0);
      rx /= len;
      ry /= len;
      dirs = {{rx, ry}, {-ry, rx}, AXIS_X, AXIS_Y};
      break;
    }
  }
  return dirs;
}

}  // namespace

CanvasPoint snap_stroke_to_perspective(const PerspectiveConfig& config, CanvasPoint start,
                                       CanvasPoint current) {
  if (!config.snap_enabled || config.mode == PerspectiveMode::Off) return current;
  if (std::hypot(current.x - start.x, current.y - start.y) < 2.0) return current;

  double best = std::numeric_limits<double>::max();
  CanvasPoint result = current;
  for (const CanvasPoint& u : mode_directions(config, start)) {
    // Each direction is a whole line through the start, so t may be negative.
    double t = (current.x - start.x) * u.x + (current.y - start.y) * u.y;
    CanvasPoint q{u.x * t + start.x, t * u.y + start.y};
    double d = std::hypot(current.x - q.x, current.y - q.y);
    if (d < best) {  // strict: a tie keeps the earlier direction
      best = d;
      result = q;
    }
  }
  return result;
}

// ---- Symmetry ----

namespace {

// double -> float without the undefined behaviour of an out-of-range conversion: beyond
// the float range gives the matching infinity.
float narrow_f32(double v) {
  constexpr double MAX = std::numeric_limits<float>::max();
  if (v > MAX) return std::numeric_limits<float>::infinity();
  if (v < -MAX) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(v);
}

std::vector<StrokePoint> mirrored(std::span<const StrokePoint> points, bool flip_x, float a,
                                  bool flip_y, float b) {
  std::vector<StrokePoint> out;
  out.reserve(points.size());
  for (const StrokePoint& p : points)
    out.push_back({flip_x ? a - p.x : p.x, flip_y ? b - p.y : p.y, p.pressure});
  return out;
}

}  // namespace

std::vector<std::vector<StrokePoint>> mirror_stroke(std::span<const StrokePoint> points,
                                                    SymmetryMode mode, double a, double b) {
  const float fa = narrow_f32(a), fb = narrow_f32(b);
  std::vector<std::vector<StrokePoint>> out;
  out.emplace_back(points.begin(), points.end());
  switch (mode) {
    case SymmetryMode::Off: break;
    case SymmetryMode::VerticalMirror:
      out.push_back(mirrored(points, true, fa, false, fb));
      break;
    case SymmetryMode::HorizontalMirror:
      out.push_back(mirrored(points, false, fa, true, fb));
      break;
    case SymmetryMode::Quadrant:
      out.push_back(mirrored(points, true, fa, false, fb));
      out.push_back(mirrored(points, false, fa, true, fb));
      out.push_back(mirrored(points, true, fa, true, fb));
      break;
  }
  return out;
}

}  // namespace vx
