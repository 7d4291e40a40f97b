#include "core/drawing/brush.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <numbers>
#include <tuple>


namespace vx {

// ---- Jitter ----

constexpr uint64_t JITTER_MUL = 1664525, JITTER_ADD = 1013904223;

DabJitter DabJitter::seeded(uint64_t seed) { return {seed ^ 0x9E3779B9ull}; }

float DabJitter::next() {
  state = state * JITTER_MUL + JITTER_ADD;
  return float(state % 65536) / 65536.0f;
}

void DabJitter::skip(uint64_t steps) {
  // Compose the affine step with itself by squaring: k steps are s -> mul * s + add.
  uint64_t mul = 1, add = 0, step_mul = JITTER_MUL, step_add = JITTER_ADD;
  for (; steps; steps >>= 1) {
    if (steps & 1) {
      mul *= step_mul;
      add = add * step_mul + step_add;
    }
    step_add = (step_mul + 1) * step_add;
    step_mul *= step_mul;
  }
  state = state * mul + add;
}

// ---- Dab paths ----

void DabPath::add_circle(float cx, float cy, float r) {
  float left = cx - r, top = cy - r, right = cx + r, bottom = cy + r;
  if (!std::isfinite(left) || !std::isfinite(top) || !std::isfinite(right) ||
      !std::isfinite(bottom) || !(left <= right) || !(top <= bottom))
    return;
  if (window && (right < -1.0f || bottom < -1.0f || left > float(window->width) + 1.0f ||
                 top > float(window->height) + 1.0f))
    return;
  circles.push_back({cx, cy, r});
}

void stamp_brush_dab(DabPath& path, float x, float y, float radius, BrushTip tip, float scale,
                     DabJitter& jitter) {
  const float cx = x * scale, cy = y * scale;
  const float r = std::fmax(radius * scale, 0.35f);  // fmax: a NaN radius still gets the floor
  switch (tip) {
    case BrushTip::Pencil:
      path.add_circle(cx, cy, 0.88f * r);
      if (r > 1) {
        float u1 = jitter.next();
        float u2 = jitter.next();
        path.add_circle(cx + (u1 - 0.5f) * r, cy + (u2 - 0.5f) * r, 0.45f * r);
      }
      break;
    case BrushTip::Watercolor: path.add_circle(cx, cy, 1.35f * r); break;
    case BrushTip::Crayon:
      for (int k = 0; k < 3; ++k) {
        float u1 = jitter.next();
        float u2 = jitter.next();
        float u3 = jitter.next();
        path.add_circle(cx + (u1 - 0.5f) * r * 1.1f, cy + (u2 - 0.5f) * r * 1.1f,
                        (u3 * 0.4f + 0.35f) * r);
      }
      break;
    default: path.add_circle(cx, cy, r); break;
  }
}

static uint32_t saturating_u32(float v) {
  if (!(v > 0)) return 0;
  if (v >= 4294967296.0f) return UINT32_MAX;
  return uint32_t(v);
}

namespace {

// One segment of a stroke of two or more points; dab i of it sits at f = i / n.
struct Segment {
  float x0, y0, dx, dy, t, p0, p1;
  float start;    // cumulative length at its first point
  float nib = 1;  // fountain direction factor
  uint32_t n;     // steps: dabs 0..n

  float f(uint64_t i) const { return float(i) / float(n); }
};

struct StrokeShape {
  float base_radius;  // size / 2
  bool taper;
  float length, span;  // total length L and taper span T

  float pressure(const Segment& s, float f) const {
    return std::clamp(s.p0 + (s.p1 - s.p0) * f, 0.35f, 1.5f);
  }
  // Share of the radius left by the taper: 0.14 at the very ends, 1 from the span inwards.
  float taper_factor(const Segment& s, float f) const {
    if (!taper) return 1;
    float d = s.start + s.t * f;
    return std::fmin(std::fmin(d, std::fmax(length - d, 0.0f)) / span + 0.14f, 1.0f);
  }
  float radius_from(float pressure, float taper_factor, float nib) const {
    return pressure * (base_radius * taper_factor * nib);
  }
  float radius(const Segment& s, float f) const {
    return radius_from(pressure(s, f), taper_factor(s, f), s.nib);
  }
};

// The dabs of a segment whose centre can come near the window, as a range [first, last] of dab
// numbers; none when the whole segment stays away. Widened for the rounding of the f32 dab
// positions, which the exact clip below does not see.
std::optional<std::pair<uint64_t, uint64_t>> dabs_near_window(const Segment& s, float scale,
                                                              float base_radius, DabWindow w) {
  const uint64_t n = s.n;
  // Whatever the tip, a dab reaches at most 1.6 dab radii from its centre (crayon: ~1.53).
  double reach = 1.6 * std::fmax(1.5 * std::fabs(double(base_radius)) * scale, 0.35) + 8.0;
  if (!std::isfinite(reach)) return std::pair<uint64_t, uint64_t>{0, n};
  double lo = 0, hi = 1;
  auto clip = [&](double a, double b, double extent) {
    double min = -reach, max = extent + reach;
    if (b == 0) {
      if (a < min || a > max) lo = 1, hi = 0;
      return;
    }
    double f1 = (min - a) / b, f2 = (max - a) / b;
    lo = std::max(lo, std::min(f1, f2));
    hi = std::min(hi, std::max(f1, f2));
  };
  clip(double(s.x0) * scale, double(s.dx) * scale, w.width);
  clip(double(s.y0) * scale, double(s.dy) * scale, w.height);
  if (!(lo <= hi)) return std::nullopt;
  double margin = double(n) / 65536.0 + 4.0;
  double first = std::max(std::floor(lo * double(n)) - margin, 0.0);
  double last = std::min(std::ceil(hi * double(n)) + margin, double(n));
  return std::pair<uint64_t, uint64_t>{uint64_t(first), uint64_t(last)};
}

bool pencil_takes_jitter(const Segment& s, const StrokeShape& shape, float scale, uint64_t i) {
  return std::fmax(shape.radius(s, s.f(i)) * scale, 0.35f) > 1;
}

// Pencil dabs [from, to), from >= 1, with |base radius x nib x scale| > 0: two values for each
// dab whose pixel radius exceeds 1. For f > 0 the f32 pressure is monotone (or constant) along
// the segment and the taper factor is unimodal, and f32 rounding keeps both properties, so the
// radii of a run of dabs are bounded by values at its ends; runs decided by the bounds are
// skipped whole, the rest halved.
void pass_over_pencil(const Segment& s, const StrokeShape& shape, float scale, uint64_t from,
                      uint64_t to, DabJitter& jitter) {
  if (to - from <= 32) {
    for (uint64_t i = from; i < to; ++i)
      if (pencil_takes_jitter(s, shape, scale, i)) jitter.skip(2);
    return;
  }
  float fa = s.f(from), fb = s.f(to - 1);
  float pa = shape.pressure(s, fa), pb = shape.pressure(s, fb);
  if (std::isnan(pa) || std::isnan(pb)) return;  // NaN throughout: radius at the floor
  float g_min = std::fmin(shape.taper_factor(s, fa), shape.taper_factor(s, fb));
  StrokeShape positive = shape;  // signs cancel: work with magnitudes
  positive.base_radius = std::fabs(shape.base_radius);
  float r_min = positive.radius_from(std::fmin(pa, pb), g_min, s.nib) * std::fabs(scale);
  float r_max = positive.radius_from(std::fmax(pa, pb), 1, s.nib) * std::fabs(scale);
  if (r_min > 1) {
    jitter.skip(2 * (to - from));
  } else if (r_max > 1) {
    uint64_t mid = from + (to - from) / 2;
    pass_over_pencil(s, shape, scale, from, mid, jitter);
    pass_over_pencil(s, shape, scale, mid, to, jitter);
  }
}

// Advances the jitter as the dabs [from, to) of a segment would, without making them.
void pass_over_dabs(const Segment& s, const StrokeShape& shape, BrushTip tip, float scale,
                    uint64_t from, uint64_t to, DabJitter& jitter) {
  if (from >= to) return;
  if (tip == BrushTip::Crayon) {
    jitter.skip(9 * (to - from));
    return;
  }
  if (tip != BrushTip::Pencil) return;
  // A NaN or non-positive product leaves every pixel radius at the 0.35 floor.
  double base = double(shape.base_radius) * s.nib * scale;
  if (!(base > 0) || 1.5 * base < 0.999) return;
  if (from == 0) {  // f = 0 can give NaN where f > 0 does not (inf x 0)
    if (pencil_takes_jitter(s, shape, scale, 0)) jitter.skip(2);
    from = 1;
  }
  if (from < to) pass_over_pencil(s, shape, scale, from, to, jitter);
}

}  // namespace

DabPath stroke_dab_path(const VectorStroke& stroke, float scale, uint64_t seed,
                        std::optional<DabWindow> window) {
  DabPath path;
  path.window = window;
  const auto& pts = stroke.points;
  if (pts.empty()) return path;

  std::vector<float> cumulative(pts.size(), 0.0f);
  for (size_t i = 1; i < pts.size(); ++i)
    cumulative[i] =
        cumulative[i - 1] + std::hypot(pts[i].x - pts[i - 1].x, pts[i].y - pts[i - 1].y);
  DabJitter jitter = DabJitter::seeded(seed);

  if (pts.size() == 1) {
    stamp_brush_dab(path, pts[0].x, pts[0].y, stroke.size * 0.5f, stroke.tip, scale, jitter);
    return path;
  }

  const float spacing = std::fmax(0.2f * stroke.size, 0.65f);
  StrokeShape shape{stroke.size * 0.5f, false, cumulative.back(), 0};
  shape.taper = shape.length > 2 && stroke.taper > 0.01f;
  if (shape.taper) shape.span = std::fmin(stroke.taper * shape.length * 0.45f, 80.0f);

  for (size_t j = 1; j < pts.size(); ++j) {
    Segment s{
        pts[j - 1].x,        pts[j - 1].y,    pts[j].x - pts[j - 1].x, pts[j].y - pts[j - 1].y, 0,
        pts[j - 1].pressure, pts[j].pressure, cumulative[j - 1]};
    s.t = std::hypot(s.dx, s.dy);
    s.n = saturating_u32(std::fmax(std::ceil(s.t / spacing), 1.0f));
    if (stroke.tip == BrushTip::Fountain)
      s.nib = std::fabs(std::sin(std::atan2(s.dy, s.dx) - 0.65f)) * 0.45f + 0.55f;

    uint64_t first = 0, last = s.n;  // inclusive
    if (window) {
      bool finite = std::isfinite(s.x0) && std::isfinite(s.y0) && std::isfinite(s.dx) &&
                    std::isfinite(s.dy) && std::isfinite(scale);
      // A non-finite position or scale leaves every centre non-finite: nothing is drawn.
      auto near = finite ? dabs_near_window(s, scale, shape.base_radius, *window) : std::nullopt;
      if (!near) {
        pass_over_dabs(s, shape, stroke.tip, scale, 0, uint64_t(s.n) + 1, jitter);
        continue;
      }
      std::tie(first, last) = *near;
    }
    pass_over_dabs(s, shape, stroke.tip, scale, 0, first, jitter);
    for (uint64_t i = first; i <= last; ++i) {
      float f = s.f(i);
      stamp_brush_dab(path, s.x0 + s.dx * f, s.y0 + s.dy * f, shape.radius(s, f), stroke.tip, scale,
                      jitter);
    }
    pass_over_dabs(s, shape, stroke.tip, scale, last + 1, uint64_t(s.n) + 1, jitter);
  }
  return path;
}

// ---- Painting ----

float tip_opacity_factor(BrushTip tip) {
  switch (tip) {
    case BrushTip::Pencil: return 0.85f;
    case BrushTip::Marker: return 0.52f;
    case BrushTip::Watercolor: return 0.38f;
    case BrushTip::Crayon: return 0.88f;
    default: return 1.0f;
  }
}

static uint8_t round_to_byte(float v) {
  float r = std::round(v);  // halves away from zero
  if (!(r > 0)) return 0;   // NaN too
  if (r >= 255) return 255;
  return uint8_t(r);
}

StrokePaint stroke_paint(const VectorStroke& stroke) {
  if (stroke.tip == BrushTip::Eraser) return {{0, 0, 0, 255}, CAIRO_OPERATOR_CLEAR};
  Rgba8 color = parse_hex_color(stroke.color_hex);
  float k = std::clamp(stroke.opacity * tip_opacity_factor(stroke.tip), 0.02f, 1.0f);
  color.a = round_to_byte(float(color.a) * k);
  return {color, stroke.tip == BrushTip::Marker ? CAIRO_OPERATOR_MULTIPLY : CAIRO_OPERATOR_OVER};
}

namespace {

struct Pt {
  double x, y;
};

// A circle as k cubic arcs starting at angle 0 with the angle increasing (clockwise on screen, y
// down). More arcs for larger circles keep the error under 0.02 pixel.
struct UnitArcs {
  std::vector<std::array<Pt, 3>> arcs;  // control, control, end
};

const UnitArcs& unit_arcs(double r) {
  static const std::array<UnitArcs, 4> TABLES = [] {
    std::array<UnitArcs, 4> t;
    for (int level = 0; level < 4; ++level) {
      int k = 4 << level;
      double step = 2 * std::numbers::pi / k, h = 4.0 / 3.0 * std::tan(step / 4);
      for (int i = 0; i < k; ++i) {
        double a0 = i * step, a1 = (i + 1) * step;
        Pt p0{std::cos(a0), std::sin(a0)}, p3{std::cos(a1), std::sin(a1)};
        if (i + 1 == k) p3 = {1, 0};
        t[level].arcs.push_back(
            {Pt{p0.x - h * p0.y, p0.y + h * p0.x}, Pt{p3.x + h * p3.y, p3.y - h * p3.x}, p3});
      }
    }
    return t;
  }();
  return TABLES[r <= 64 ? 0 : r <= 4096 ? 1 : r <= 262144 ? 2 : 3];
}

void add_bezier_circle(cairo_t* cr, const DabCircle& c) {
  const double cx = c.cx, cy = c.cy, r = c.r;
  cairo_move_to(cr, cx + r, cy);
  for (const auto& a : unit_arcs(r).arcs)
    cairo_curve_to(cr, cx + r * a[0].x, cy + r * a[0].y, cx + r * a[1].x, cy + r * a[1].y,
                   cx + r * a[2].x, cy + r * a[2].y);
  cairo_close_path(cr);
}

// Cairo keeps device coordinates in 24.8 fixed point (about +-8.4 million); a circle reaching
// past that would wrap around into the raster. Such a circle is cut to the raster (with a small
// margin) here and added as the convex polygon of what remains, wound like the other circles.
void add_clipped_circle(cairo_t* cr, const DabCircle& c, uint32_t width, uint32_t height) {
  const double x0 = -2, y0 = -2, x1 = width + 2.0, y1 = height + 2.0;
  const double cx = c.cx, cy = c.cy, r = c.r;
  auto in_disk = [&](double x, double y) {
    double dx = x - cx, dy = y - cy;
    return dx * dx + dy * dy <= r * r;
  };
  auto in_window = [&](Pt p) {
    return p.x >= x0 - 0.5 && p.x <= x1 + 0.5 && p.y >= y0 - 0.5 && p.y <= y1 + 0.5;
  };
  const Pt corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};  // same winding as the arcs
  std::vector<Pt> pts;
  for (Pt p : corners)
    if (in_disk(p.x, p.y)) pts.push_back(p);
  if (pts.size() == 4) {
    cairo_move_to(cr, x0, y0);
    for (int i = 1; i < 4; ++i) cairo_line_to(cr, corners[i].x, corners[i].y);
    cairo_close_path(cr);
    return;
  }
  std::vector<double> angles;
  auto cross = [&](double offset, bool horizontal, double lo, double hi) {
    double d = std::fabs(offset);
    if (d > r) return;
    double half = std::sqrt((r - d) * (r + d));
    for (double along : {-half, half}) {
      Pt p = horizontal ? Pt{cx + along, cy + offset} : Pt{cx + offset, cy + along};
      double v = horizontal ? p.x : p.y;
      if (v < lo || v > hi) continue;
      pts.push_back(p);
      angles.push_back(std::atan2(p.y - cy, p.x - cx));
    }
  };
  cross(y0 - cy, true, x0, x1);
  cross(y1 - cy, true, x0, x1);
  cross(x0 - cx, false, y0, y1);
  cross(x1 - cx, false, y0, y1);
  std::sort(angles.begin(), angles.end());
  const double step = std::sqrt(8 * 0.02 / r);  // chord angle with a 0.02 pixel sagitta
  for (size_t k = 0; k < angles.size(); ++k) {
    double a = angles[k],
           b = k + 1 < angles.size() ? angles[k + 1] : angles[0] + 2 * std::numbers::pi;
    if (!(b > a)) continue;
    auto on_arc = [&](double t) { return Pt{cx + r * std::cos(t), cy + r * std::sin(t)}; };
    if (!in_window(on_arc((a + b) / 2))) continue;
    int count = int(std::clamp(std::ceil((b - a) / step), 1.0, 4096.0));
    for (int i = 1; i < count; ++i) {
      Pt p = on_arc(a + (b - a) * i / count);
      if (in_window(p)) pts.push_back(p);
    }
  }
  if (pts.size() < 3) return;
  Pt mid{0, 0};
  for (Pt p : pts) mid.x += p.x / pts.size(), mid.y += p.y / pts.size();
  std::sort(pts.begin(), pts.end(), [&](Pt a, Pt b) {
    return std::atan2(a.y - mid.y, a.x - mid.x) < std::atan2(b.y - mid.y, b.x - mid.x);
  });
  cairo_move_to(cr, pts[0].x, pts[0].y);
  for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
  cairo_close_path(cr);
}

}  // namespace

void fill_dab_path_slow(PagePixmap& target, const DabPath& path, const StrokePaint& paint) {
  if (path.circles.empty()) return;
  // Over and multiply with a transparent colour leave every pixel as it was.
  if (paint.op != CAIRO_OPERATOR_CLEAR && paint.color.a == 0) return;
  PixmapCanvas canvas(target);
  if (!canvas) return;
  cairo_t* cr = canvas.cr();
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_operator(cr, paint.op);
  set_source_rgba8(cr, paint.color);
  constexpr double SAFE = 4194304;  // half of cairo's fixed-point range
  // Inner points get a dab from both of their segments, often the very same circle (pencil: one
  // circle apart); a repeat adds nothing under the non-zero rule but costs the rasteriser.
  const DabCircle* recent[2] = {nullptr, nullptr};
  for (const DabCircle& c : path.circles) {
    if ((recent[0] && c == *recent[0]) || (recent[1] && c == *recent[1])) continue;
    recent[1] = recent[0];
    recent[0] = &c;
    if (std::fabs(c.cx) + 1.2 * c.r <= SAFE && std::fabs(c.cy) + 1.2 * c.r <= SAFE)
      add_bezier_circle(cr, c);
    else
      add_clipped_circle(cr, c, target.width, target.height);
  }
  cairo_fill(cr);
}

void draw_stroke(PagePixmap& target, const VectorStroke& stroke, float scale, uint64_t seed) {
  if (stroke.points.empty()) return;
  StrokePaint paint = stroke_paint(stroke);
  if (paint.op != CAIRO_OPERATOR_CLEAR && paint.color.a == 0) return;
  DabPath path = stroke_dab_path(stroke, scale, seed, DabWindow{target.width, target.height});
  fill_dab_path(target, path, paint);
}

void StrokeCoverageCache::draw(PagePixmap& target, const VectorStroke& stroke, float scale,
                               uint64_t seed) {
  if (stroke.points.empty()) return;
  StrokePaint paint = stroke_paint(stroke);
  if (paint.op != CAIRO_OPERATOR_CLEAR && paint.color.a == 0) return;
  const Key key{&stroke, seed, std::bit_cast<uint32_t>(scale), target.width, target.height};
  if (auto it = kept_.find(key); it != kept_.end())
    return composite_dab_coverage(target, it->second, paint);
  if (!target.is_whole()) return;
  DabPath path = stroke_dab_path(stroke, scale, seed, DabWindow{target.width, target.height});
  DabCoverage coverage = dab_path_coverage(path, target.width, target.height);
  composite_dab_coverage(target, coverage, paint);
  const size_t bytes = coverage.mask.size() + coverage.runs.size() * sizeof(DabCoverage::Run) +
                       coverage.row_runs.size() * sizeof(uint32_t) + 128;
  if (bytes > budget_ - used_) return;
  used_ += bytes;
  kept_.emplace(key, std::move(coverage));
}

}  // namespace vx
