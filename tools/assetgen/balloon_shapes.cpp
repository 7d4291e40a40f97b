/*
 * Builds cairo paths for balloon outlines and paints nothing itself. body_path lets natural_body
 * draw a rough outline, measures it and appends a copy stretched to the box, so the shape helpers
 * need only get the proportions right. tail_path runs from the middle of the box towards the tip;
 * for bolts and bubbles it asks exit_fraction where that line leaves the finished body, so the
 * body has to be built first. Both append to the path already in the context. Irregular shapes
 * draw from the caller's Rng, so the order of those draws decides the picture.
 */
#include "tools/assetgen/balloon_shapes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vxgen {
namespace {

constexpr double TAU = 2 * M_PI;

Pt on_ellipse(double cx, double cy, double rx, double ry, double a) {
  return {cx + std::cos(a) * rx, cy + std::sin(a) * ry};
}

// Circular bumps between neighbouring points of an ellipse; `round` near 0.5 gives half
// circles, larger values flatter bumps.
void bumpy(cairo_t* cr, Box b, int n, double round, double jitter, Rng& rng) {
  std::vector<Pt> pts;
  double phase = rng.uniform(0, TAU / n);
  for (int i = 0; i < n; ++i) {
    // The points stay in order as long as jitter is below 0.5. With 11 bumps and jitter 0.18, a
    // step is 32.7 degrees and a point strays by up to 5.9.
    double a = phase + (i + rng.uniform(-jitter, jitter)) * TAU / n;
    pts.push_back(on_ellipse(b.cx(), b.cy(), b.w / 2, b.h / 2, a));
  }
  cairo_new_sub_path(cr);
  for (int i = 0; i < n; ++i) {
    Pt p = pts[i], q = pts[(i + 1) % n];
    double mx = (p.x + q.x) / 2, my = (p.y + q.y) / 2;
    double L = std::hypot(q.x - p.x, q.y - p.y);
    double R = L * (round + rng.uniform(0, jitter * 0.6));
    // d is how far the arc's centre lies from the chord. A chord of 100 with R 56 gives 25.2 and a
    // bump 30.8 high; R 75 gives 55.9 and 19.1. The clamp keeps the root real when R is under half
    // the chord.
    double d = std::sqrt(std::max(R * R - L * L / 4, 0.0));
    // The chord's normal pointing away from the centre.
    double nx = (q.y - p.y) / L, ny = -(q.x - p.x) / L;
    if (nx * (mx - b.cx()) + ny * (my - b.cy()) < 0) nx = -nx, ny = -ny;
    double ox = mx - nx * d, oy = my - ny * d;
    double a0 = std::atan2(p.y - oy, p.x - ox), a1 = std::atan2(q.y - oy, q.x - ox);
    if (i == 0) cairo_move_to(cr, p.x, p.y);
    // cairo_arc raises a1 by full turns until it is past a0, so the jump of atan2 at pi needs no
    // handling and the arc runs along the outer side.
    cairo_arc(cr, ox, oy, R, a0, a1);
  }
  cairo_close_path(cr);
}

// Alternating outer and inner points around an ellipse.
void star_points(cairo_t* cr, Box b, int n, double inner, double jitter_r, double jitter_a, Rng& rng) {
  cairo_new_sub_path(cr);
  double phase = -M_PI / 2 + rng.uniform(-0.1, 0.1);
  for (int i = 0; i < 2 * n; ++i) {
    // Even points are spikes, odd ones notches. Shout, with inner 0.66 and jitter_r 0.2, gets
    // spikes at 0.8 to 1 and notches at 0.56 to 0.76 of the radius, so the two ranges don't meet.
    double k = (i % 2 == 0) ? 1.0 - rng.uniform(0, jitter_r) : inner + rng.uniform(-jitter_r, jitter_r) * 0.5;
    double a = phase + (i + rng.uniform(-jitter_a, jitter_a)) * M_PI / n;
    Pt p = on_ellipse(b.cx(), b.cy(), b.w / 2 * k, b.h / 2 * k, a);
    cairo_line_to(cr, p.x, p.y);
  }
  cairo_close_path(cr);
}

void squircle(cairo_t* cr, Box b, double power) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < 144; ++i) {
    double a = i * TAU / 144, c = std::cos(a), s = std::sin(a);
    // The exponent 2 / power makes |x|^power + |y|^power equal 1. Power 2 is an ellipse; at 4.2
    // the 45 degree point moves from 0.707 out to 0.848. copysign restores the sign that abs
    // removed, because pow of a negative base with a fractional exponent gives NaN.
    double x = std::copysign(std::pow(std::abs(c), 2 / power), c);
    double y = std::copysign(std::pow(std::abs(s), 2 / power), s);
    cairo_line_to(cr, b.cx() + x * b.w / 2, b.cy() + y * b.h / 2);
  }
  cairo_close_path(cr);
}

void octagon(cairo_t* cr, Box b) {
  double c = std::min(b.w, b.h) * 0.24;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, b.x + c, b.y);
  cairo_line_to(cr, b.x + b.w - c, b.y);
  cairo_line_to(cr, b.x + b.w, b.y + c);
  cairo_line_to(cr, b.x + b.w, b.y + b.h - c);
  cairo_line_to(cr, b.x + b.w - c, b.y + b.h);
  cairo_line_to(cr, b.x + c, b.y + b.h);
  cairo_line_to(cr, b.x, b.y + b.h - c);
  cairo_line_to(cr, b.x, b.y + c);
  cairo_close_path(cr);
}

void drip(cairo_t* cr, Box b, Rng& rng) {
  double r = std::min(b.w, b.h) * 0.22, body_h = b.h * 0.7, bottom = b.y + body_h;
  cairo_new_sub_path(cr);
  cairo_arc(cr, b.x + r, b.y + r, r, M_PI, 1.5 * M_PI);
  cairo_arc(cr, b.x + b.w - r, b.y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, b.x + b.w - r, bottom - r, r, 0, M_PI / 2);
  // Drips hang from the bottom edge, right to left.
  int n = 4;
  double span = b.w - 2 * r;
  for (int i = n - 1; i >= 0; --i) {
    double dw = span / n * rng.uniform(0.34, 0.5);
    double dx = b.x + r + span * (i + 0.5) / n + rng.uniform(-0.1, 0.1) * span / n;
    // The round end adds dw / 2, so that is taken off here and the longest drip ends at the bottom
    // of the box.
    double len = (b.h - body_h) * rng.uniform(0.35, 1.0) - dw / 2;
    cairo_line_to(cr, dx + dw / 2 + dw * 0.5, bottom);
    cairo_curve_to(cr, dx + dw / 2, bottom, dx + dw / 2, bottom + len * 0.4, dx + dw / 2, bottom + len);
    cairo_arc(cr, dx, bottom + len, dw / 2, 0, M_PI);
    cairo_curve_to(cr, dx - dw / 2, bottom + len * 0.4, dx - dw / 2, bottom, dx - dw / 2 - dw * 0.5, bottom);
  }
  cairo_arc(cr, b.x + r, bottom - r, r, M_PI / 2, M_PI);
  cairo_close_path(cr);
}

void heart(cairo_t* cr, Box b) {
  double x = b.x, y = b.y, w = b.w, h = b.h;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x + w / 2, y + h * 0.26);
  // Some control points lie outside the box; body_path measures the resulting extents afterwards
  // and fits them.
  cairo_curve_to(cr, x + w * 0.62, y - h * 0.04, x + w * 1.02, y + h * 0.02, x + w, y + h * 0.34);
  cairo_curve_to(cr, x + w * 0.98, y + h * 0.62, x + w * 0.62, y + h * 0.8, x + w / 2, y + h);
  cairo_curve_to(cr, x + w * 0.38, y + h * 0.8, x + w * 0.02, y + h * 0.62, x, y + h * 0.34);
  cairo_curve_to(cr, x - w * 0.02, y + h * 0.02, x + w * 0.38, y - h * 0.04, x + w / 2, y + h * 0.26);
  cairo_close_path(cr);
}

void arrow(cairo_t* cr, Box b, bool left) {
  // Mirrors the fractions for a left arrow, turning 0.64 into 0.36, which also reverses the
  // winding.
  auto X = [&](double f) { return left ? b.x + b.w * (1 - f) : b.x + b.w * f; };
  double t = b.h * 0.26;
  cairo_new_sub_path(cr);
  cairo_move_to(cr, X(0), b.cy() - t);
  cairo_line_to(cr, X(0.64), b.cy() - t);
  cairo_line_to(cr, X(0.64), b.y);
  cairo_line_to(cr, X(1), b.cy());
  cairo_line_to(cr, X(0.64), b.y + b.h);
  cairo_line_to(cr, X(0.64), b.cy() + t);
  cairo_line_to(cr, X(0), b.cy() + t);
  cairo_close_path(cr);
}

// How far along the line from `c` to `c + d` it leaves the closed path `body` (0..1).
double exit_fraction(cairo_path_t* body, Pt c, double dx, double dy) {
  // cairo_in_fill looks at the path alone, so a one pixel surface is enough.
  cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
  cairo_t* sc = cairo_create(scratch);
  cairo_append_path(sc, body);
  double lo = 0, hi = 1;
  // Bisection down to 1/2^24 of the line, with lo on the inside and hi on the outside. It expects
  // c inside the body and the far end outside; if the line crosses the outline several times, it
  // settles on one of the crossings.
  for (int i = 0; i < 24; ++i) {
    double mid = (lo + hi) / 2;
    (cairo_in_fill(sc, c.x + dx * mid, c.y + dy * mid) ? lo : hi) = mid;
  }
  cairo_destroy(sc);
  cairo_surface_destroy(scratch);
  return lo;
}

void natural_body(cairo_t* cr, const BalloonSpec& s, Box b, Rng& rng) {
  auto n = [&](int usual) { return s.count > 0 ? s.count : usual; };
  switch (s.body) {
    case Body::Oval: ellipse(cr, b.cx(), b.cy(), b.w / 2, b.h / 2); break;
    case Body::Rounded: rounded_rect(cr, b.x, b.y, b.w, b.h, std::min(b.w, b.h) * 0.3); break;
    case Body::Rect:
    case Body::Tape: rounded_rect(cr, b.x, b.y, b.w, b.h, std::min(b.w, b.h) * 0.04); break;
    case Body::Folded: rounded_rect(cr, b.x, b.y, b.w, b.h, 2); break;
    case Body::Squircle: squircle(cr, b, 4.2); break;
    case Body::Cloud: bumpy(cr, b, n(11), 0.56, 0.18, rng); break;
    case Body::Scallop: bumpy(cr, b, n(22), 0.75, 0.04, rng); break;
    case Body::Seal: bumpy(cr, b, n(20), 0.62, 0.0, rng); break;
    case Body::Burst: star_points(cr, b, n(16), 0.74, 0.12, 0.22, rng); break;
    case Body::Shout: star_points(cr, b, n(11), 0.66, 0.2, 0.3, rng); break;
    case Body::Spiky: star_points(cr, b, n(30), 0.84, 0.08, 0.15, rng); break;
    case Body::Electric: star_points(cr, b, n(26), 0.91, 0.0, 0.0, rng); break;
    case Body::Star: star_points(cr, b, 5, 0.5, 0.0, 0.0, rng); break;
    case Body::Octagon: octagon(cr, b); break;
    case Body::Drip: drip(cr, b, rng); break;
    case Body::Heart: heart(cr, b); break;
    case Body::Badge: ellipse(cr, b.cx(), b.cy(), b.w / 2, b.h / 2); break;
    case Body::Arrow: arrow(cr, b, s.anchor == Anchor::L); break;
    case Body::Double:
      ellipse(cr, b.x + b.w * 0.34, b.y + b.h * 0.34, b.w * 0.34, b.h * 0.34);
      ellipse(cr, b.x + b.w * 0.7, b.y + b.h * 0.68, b.w * 0.3, b.h * 0.32);
      break;
    case Body::Banner:
    case Body::Scroll: rounded_rect(cr, b.x, b.y, b.w, b.h, 3); break;
  }
}

}  // namespace

bool sharp_body(Body body) {
  return body == Body::Burst || body == Body::Shout || body == Body::Spiky || body == Body::Electric ||
         body == Body::Octagon || body == Body::Arrow || body == Body::Star;
}

void body_path(cairo_t* cr, const BalloonSpec& spec, Box box, Rng& rng) {
  cairo_save(cr);
  // cairo_path_extents measures the whole current path, so what was there is set aside first.
  // cairo_save doesn't cover the path, so the result outlives the restore below.
  cairo_path_t* before = cairo_copy_path(cr);
  cairo_new_path(cr);
  natural_body(cr, spec, box, rng);
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  cairo_path_t* shape = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, before);
  cairo_translate(cr, box.x, box.y);
  // Together the three transforms map x to (x - x1) * scale + box.x: extents of 20 to 420 in a box
  // at 10 with width 460 scale by 1.15 and land on 10 to 470. The floor of 1 avoids dividing by
  // zero.
  cairo_scale(cr, box.w / std::max(x2 - x1, 1.0), box.h / std::max(y2 - y1, 1.0));
  cairo_translate(cr, -x1, -y1);
  cairo_append_path(cr, shape);
  cairo_path_destroy(shape);
  cairo_path_destroy(before);
  cairo_restore(cr);
}

void tail_path(cairo_t* cr, const BalloonSpec& spec, Box box, Pt tip, cairo_path_t* body) {
  Pt c{box.cx(), box.cy()};
  double dx = tip.x - c.x, dy = tip.y - c.y, len = std::hypot(dx, dy);
  // u points to the tip and n is its normal, both of length 1. The tip must not be the box centre,
  // where len would be 0.
  double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
  double base = std::clamp(std::min(box.w, box.h) * 0.26, 16.0, 70.0);
  // Bend the tail a little towards the picture's vertical middle, like a hand-drawn tail.
  double side = (tip.x < c.x) == (tip.y > c.y) ? 1 : -1;
  switch (spec.tail) {
    case Tail::None: return;
    case Tail::Wedge:
    case Tail::Curved: {
      double bend = spec.tail == Tail::Curved ? len * 0.16 * side : 0;
      Pt a{c.x + nx * base, c.y + ny * base}, b{c.x - nx * base, c.y - ny * base};
      cairo_new_sub_path(cr);
      cairo_move_to(cr, a.x, a.y);
      cairo_curve_to(cr, a.x + dx * 0.5 + nx * bend, a.y + dy * 0.5 + ny * bend, tip.x - dx * 0.2 + nx * bend * 0.5,
                     tip.y - dy * 0.2 + ny * bend * 0.5, tip.x, tip.y);
      cairo_curve_to(cr, tip.x - dx * 0.25 + nx * bend * 0.4, tip.y - dy * 0.25 + ny * bend * 0.4,
                     b.x + dx * 0.55 + nx * bend * 0.9, b.y + dy * 0.55 + ny * bend * 0.9, b.x, b.y);
      cairo_close_path(cr);
      return;
    }
    case Tail::Bolt: {
      // An electric tail: a wedge whose sides zigzag together, so it never crosses itself.
      // It starts a little inside the body so that every zigzag shows outside.
      double t0 = std::max(0.0, exit_fraction(body, c, dx, dy) - 0.15);
      const double at[] = {0, 0.3, 0.55, 0.8, 1.0};
      const double zig[] = {0, 0.55, -0.45, 0.35, 0};
      std::vector<Pt> left, right;
      for (int i = 0; i < 5; ++i) {
        // An exit at 0.6 gives t0 0.45, and the first bend sits at 0.45 + 0.55 * 0.3 = 0.615. At
        // the last point width and zigzag are both 0, so left and right end on the tip.
        double t = t0 + (1 - t0) * at[i], w = base * 0.9 * (1 - at[i]), z = zig[i] * base * side;
        Pt p{c.x + dx * t + nx * z, c.y + dy * t + ny * z};
        left.push_back({p.x + nx * w, p.y + ny * w});
        right.push_back({p.x - nx * w, p.y - ny * w});
      }
      cairo_new_sub_path(cr);
      cairo_move_to(cr, c.x + nx * base * 0.9, c.y + ny * base * 0.9);
      for (Pt p : left) cairo_line_to(cr, p.x, p.y);
      // Starts one in, since the last point on the right repeats the tip.
      for (auto it = right.rbegin() + 1; it != right.rend(); ++it) cairo_line_to(cr, it->x, it->y);
      cairo_line_to(cr, c.x - nx * base * 0.9, c.y - ny * base * 0.9);
      cairo_close_path(cr);
      return;
    }
    case Tail::Bubbles: {
      // Bubbles start where the line from the centre leaves the body.
      double lo = exit_fraction(body, c, dx, dy);
      double start = lo * len, room = len - start;
      double r0 = std::clamp(std::min(box.w, box.h) * 0.085, 8.0, 30.0);
      const double radius[] = {r0, r0 * 0.68, r0 * 0.44};
      const double at[] = {0.3, 0.64, 0.9};
      for (int i = 0; i < 3; ++i) {
        double d = start + room * at[i];
        // In a short gap the room limits the size: 40 allows 8.8, and even 1.15 times that is less
        // than the 12 between the body's edge and the first centre.
        double r = std::min(radius[i], room * 0.22);
        ellipse(cr, c.x + ux * d, c.y + uy * d, r * 1.15, r);
      }
      return;
    }
  }
}

}  // namespace vxgen
