/*
 * Paints scenery, the flying machine, the drone and speech balloons straight onto a cairo context.
 * Shapes are layered back to front, so the order of the calls decides what hides what. The flying
 * machine and the drone are modelled in their own units, then moved, turned and scaled as a whole.
 * The randomised scenery draws from the caller's generator by reference, so one extra or missing
 * draw shifts what is painted after it. The cloud, flyer, drone and speed lines restore the cairo
 * state they found, while the skyline, birds and balloon leave colour and line width changed.
 */
#include "tools/assetgen/figures.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/assetgen/ink.h"

namespace vxgen {

using ink::inked;
using ink::poly;
using ink::tube;

// Builds one list of circles, a low row along the base and a larger row for the crown, then paints
// the whole list three times from shade to light. Needs h above 0, because the puff counts divide
// by it.
void cloud(cairo_t* cr, double x, double y, double w, double h, Rng& rng, Rgb light, Rgb shade) {
  struct Puff {
    double x, y, r;
  };
  std::vector<Puff> puffs;
  // The minimum of 4 also keeps n - 1 from being zero in the division below. A cloud of 300 by 100
  // gets 7 base puffs and 3 crown puffs.
  int n = std::max(4, static_cast<int>(w / h * 2.6));
  for (int i = 0; i < n; ++i) {
    double t = static_cast<double>(i) / (n - 1);
    double r = h * rng.uniform(0.26, 0.36) * (1.0 - std::abs(t - 0.5) * 0.5);
    puffs.push_back({x + w * (0.14 + 0.72 * t) + rng.uniform(-0.02, 0.02) * w, y - r * 0.55, r});
  }
  int tops = std::max(2, static_cast<int>(w / h * 1.2));
  for (int i = 0; i < tops; ++i) {
    double t = (i + 0.5) / tops;
    double r = h * rng.uniform(0.32, 0.44) * (1.0 - std::abs(t - 0.5) * 0.7);
    // The centre lies 1.1 r below y - h, so the top of a crown puff stays within the cloud's
    // height h.
    puffs.push_back({x + w * (0.22 + 0.56 * t) + rng.uniform(-0.03, 0.03) * w, y - h + r * 1.1 + rng.uniform(0, 0.12) * h, r});
  }
  cairo_save(cr);
  // Base puffs are centred only 0.55 r above y and hang below it. Ending the clip at y slices them
  // off and gives the flat base.
  cairo_rectangle(cr, x - w, y - 3 * h, 3 * w, 3 * h);
  cairo_clip(cr);
  auto draw = [&](double dy, double k, Rgb c) {
    cairo_new_path(cr);
    for (auto& p : puffs) {
      // Without a new sub-path cairo would join each arc to the previous one with a straight line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, p.x, p.y + dy, p.r * k, 0, 2 * M_PI);
    }
    set(cr, c);
    cairo_fill(cr);
  };
  // Each pass is shifted further up and drawn slightly smaller, so a rim of the darker colour
  // stays visible along the underside.
  draw(0, 1.0, shade);
  draw(-h * 0.06, 0.97, mix(shade, light, 0.6));
  draw(-h * 0.11, 0.93, light);
  cairo_restore(cr);
}

// Walks from left to right, finishing one building with its roof and windows before the next, so a
// neighbour may overlap it. The walk starts up to max_w before x0, which lets a building be cut by
// the left edge.
void skyline(cairo_t* cr, double x0, double x1, double base_y, const SkylineStyle& s, Rng& rng) {
  for (double x = x0 - rng.uniform(0, s.max_w); x < x1;) {
    double w = rng.uniform(s.min_w, s.max_w), h = rng.uniform(s.min_h, s.max_h);
    double top = base_y - h;
    set(cr, s.color);
    // One extra unit of height reaches below base_y, so no seam shows at the ground.
    cairo_rectangle(cr, x, top, w, h + 1);
    cairo_fill(cr);
    // Roof furniture: a stepped top, a water tank or an antenna.
    int kind = rng.range(0, 4);
    // Other kinds, and a tank on a building no wider than 40, leave the roof bare.
    if (kind == 0) {
      cairo_rectangle(cr, x + w * 0.2, top - h * 0.08, w * 0.6, h * 0.08 + 1);
      cairo_fill(cr);
    } else if (kind == 1 && w > 40) {
      // With w = 50 the tank is 14 wide, its bottom stands 4.2 above the roof on two legs, and its
      // lid peaks 23.1 above the roof.
      double tw = w * 0.28, tx = x + w * rng.uniform(0.1, 0.6);
      cairo_rectangle(cr, tx, top - tw * 1.3, tw, tw);
      cairo_fill(cr);
      cairo_move_to(cr, tx + tw * 0.15, top - tw * 0.3);
      cairo_line_to(cr, tx + tw * 0.15, top);
      cairo_move_to(cr, tx + tw * 0.85, top - tw * 0.3);
      cairo_line_to(cr, tx + tw * 0.85, top);
      cairo_set_line_width(cr, std::max(1.5, tw * 0.08));
      cairo_stroke(cr);
      poly(cr, {{tx - 2, top - tw * 1.3}, {tx + tw / 2, top - tw * 1.65}, {tx + tw + 2, top - tw * 1.3}});
      cairo_fill(cr);
    } else if (kind == 2) {
      cairo_move_to(cr, x + w * 0.7, top);
      cairo_line_to(cr, x + w * 0.7, top - h * 0.25);
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
    // With a window alpha of 0 this block also makes no random draws, so switching windows on
    // changes the buildings that follow.
    if (s.window.a > 0 && w > 26) {
      // For w = 60 a pane is 6 by 8.4 with gaps of 5.4, which fits five columns.
      double ww = std::max(3.0, w * 0.1), wh = ww * 1.4, gap = ww * 0.9;
      for (double wy = top + gap; wy + wh < base_y - gap; wy += wh + gap)
        for (double wx = x + gap; wx + ww < x + w - gap * 0.5; wx += ww + gap) {
          bool lit = rng.chance(s.lit);
          set(cr, lit ? s.window : mix(s.color, hex(0x000000), 0.12));
          cairo_rectangle(cr, wx, wy, ww, wh);
          cairo_fill(cr);
        }
    }
    // Neighbours overlap by up to 4 or leave a gap of up to 6. Widths must stay above 4 for the
    // loop to move forward on every step.
    x += w + rng.uniform(-4, 6);
  }
}

// Order matters here: far wing, tail, body, cockpit, undercarriage, propeller, and last the near
// wing, which covers part of the body.
void flyer(cairo_t* cr, double x, double y, double scale, double angle, const FlyerPose& pose) {
  const Rgb red = hex(0xD9483B), red_dark = hex(0xA8322B), red_light = hex(0xF27059);
  const Rgb canvas = hex(0xF4E7C9), canvas_dark = hex(0xD9C49A), wood = hex(0x8A5A2B), brass = hex(0xD4A93F);
  // Pen width in model units, divided by scale because the context is scaled too. On the canvas it
  // is 2.6 from scale 1 upwards and thinner below that: at scale 0.5, L is 3.9 and draws 1.95
  // wide. The scale must not be 0.
  double L = 2.6 / scale * std::min(1.0, 0.5 + scale * 0.5);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_scale(cr, scale, scale);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  double lift = pose.wing_lift * 40;

  // A wing in three-quarter view: root chord on the body, span running along (dx, dy),
  // ribs parallel to the body, a spar along the span.
  auto wing = [&](double le, double te, double ry, double dx, double dy, double taper, Rgb cloth, Rgb rib) {
    // The tip chord comes out as the root chord times taper. For the far wing the root is 110 and
    // the tip 68.2, from x = 118 back to 49.8; a taper above 1, as on the near wing, widens the
    // tip.
    double tle = le + dx, tte = te + dx + (le - te) * (1 - taper), ty = ry + dy;
    // Gives the point at fraction s of the span on the straight line along the leading or trailing
    // edge, so ribs can be placed by fraction alone.
    auto edge = [&](double s, bool lead) {
      double x0 = lead ? le : te, x1 = lead ? tle : tte;
      return std::pair{x0 + (x1 - x0) * s, ry + dy * s};
    };
    cairo_new_path(cr);
    cairo_move_to(cr, le, ry);
    cairo_curve_to(cr, le + dx * 0.5 + 6, ry + dy * 0.5, tle + 4, ty - dy * 0.12, tle, ty);
    cairo_curve_to(cr, tle - (tle - tte) * 0.2, ty + dy * 0.06, tte + (tle - tte) * 0.2, ty + dy * 0.06, tte, ty);
    cairo_line_to(cr, te, ry);
    cairo_close_path(cr);
    cairo_pattern_t* g = cairo_pattern_create_linear(le, ry, le + dx, ty);
    add_stop(g, 0, mix(cloth, hex(0x000000), 0.08));
    add_stop(g, 1, mix(cloth, hex(0xFFFFFF), 0.25));
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // Safe to release at once, since the context holds its own reference to the source pattern.
    cairo_pattern_destroy(g);
    set(cr, LINE);
    cairo_set_line_width(cr, L);
    cairo_stroke(cr);
    set(cr, rib);
    cairo_set_line_width(cr, L * 0.7);
    // Five ribs at sixths of the span; root and tip are left out because the outline already runs
    // there.
    for (int i = 1; i < 6; ++i) {
      auto [ax, ay] = edge(i / 6.0, true);
      auto [bx, by] = edge(i / 6.0, false);
      cairo_move_to(cr, ax - 3, ay);
      cairo_line_to(cr, bx + 3, by);
    }
    // The spar keeps 28% of the chord behind the leading edge at both root and tip, so it follows
    // the taper.
    auto [sx0, sy0] = std::pair{le + (te - le) * 0.28, ry};
    cairo_move_to(cr, sx0, sy0);
    cairo_line_to(cr, tle + (tte - tle) * 0.28, ty);
    cairo_stroke(cr);
  };

  // Far wing, behind the body, receding up and back.
  wing(48, -62, -30, 70, -120 - lift, 0.62, canvas_dark, mix(wood, canvas_dark, 0.3));

  // Tail plane and fin.
  poly(cr, {{-150, -8}, {-215, -70}, {-228, -66}, {-200, -4}});
  inked(cr, red, L);
  poly(cr, {{-175, 0}, {-232, -18}, {-240, -8}, {-228, 8}, {-175, 12}});
  inked(cr, canvas, L);

  // Body: a teardrop from nose to tail with a cream racing stripe.
  cairo_new_path(cr);
  cairo_move_to(cr, 150, 2);
  cairo_curve_to(cr, 140, -34, 70, -44, 10, -40);
  cairo_curve_to(cr, -70, -36, -150, -20, -205, -8);
  cairo_curve_to(cr, -212, -2, -212, 8, -204, 10);
  cairo_curve_to(cr, -140, 24, -60, 42, 20, 42);
  cairo_curve_to(cr, 90, 42, 146, 30, 150, 2);
  cairo_close_path(cr);
  // The outline is needed again after the stripe, but clipping consumes the current path and
  // cairo_restore does not bring it back.
  cairo_path_t* body = cairo_copy_path(cr);
  cairo_pattern_t* g = cairo_pattern_create_linear(0, -44, 0, 42);
  add_stop(g, 0, red_light);
  add_stop(g, 0.45, red);
  add_stop(g, 1, red_dark);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_save(cr);
  // The stripe is drawn from 160 to -220, past both nose and tail, and the clip trims it to the
  // body.
  cairo_clip(cr);
  set(cr, canvas);
  cairo_move_to(cr, 160, 6);
  cairo_curve_to(cr, 60, 10, -80, 6, -220, -4);
  cairo_line_to(cr, -220, 6);
  cairo_curve_to(cr, -80, 18, 60, 22, 160, 18);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Rivets along the stripe.
  set(cr, with_alpha(LINE, 0.5));
  for (int i = 0; i < 9; ++i) {
    cairo_new_sub_path(cr);
    cairo_arc(cr, 110 - i * 30, -6 + i * 0.6, 2.2, 0, 2 * M_PI);
  }
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_new_path(cr);
  // Stroked only after the clip is gone, otherwise the outer half of the line would be cut away.
  // It also covers the ends of the stripe.
  cairo_append_path(cr, body);
  set(cr, LINE);
  cairo_set_line_width(cr, L);
  cairo_stroke(cr);
  cairo_path_destroy(body);

  // Cockpit opening and windscreen.
  cairo_new_path(cr);
  cairo_move_to(cr, -40, -36);
  cairo_curve_to(cr, -30, -48, 30, -50, 44, -40);
  cairo_curve_to(cr, 20, -34, -20, -32, -40, -36);
  inked(cr, hex(0x3A2A24), L * 0.8);
  // The pilot comes after the cockpit opening and before the windscreen, so the half-transparent
  // glass lies over the head.
  if (pose.pilot) {
    cairo_save(cr);
    cairo_translate(cr, 2, -70);
    mira_head(cr, 0, 0, 26, true, true);
    cairo_restore(cr);
  }
  poly(cr, {{30, -42}, {52, -76}, {70, -72}, {62, -38}});
  set(cr, hex(0xBFE8F2, 0.55));
  cairo_fill_preserve(cr);
  set(cr, LINE);
  cairo_set_line_width(cr, L * 0.8);
  cairo_stroke(cr);

  // Undercarriage: struts and a wheel, or tucked away in flight.
  if (!pose.flying) {
    tube(cr, {{10, 36}, {30, 82}, {58, 36}}, 6, wood, L * 0.6);
    cairo_new_path(cr);
    cairo_arc(cr, 30, 84, 20, 0, 2 * M_PI);
    inked(cr, hex(0x2B2B33), L);
    cairo_new_path(cr);
    cairo_arc(cr, 30, 84, 8, 0, 2 * M_PI);
    inked(cr, brass, L * 0.6);
    tube(cr, {{-180, 10}, {-190, 32}}, 5, wood, L * 0.6);
  }

  // Propeller: a blur disc in flight, two wooden blades on the ground.
  if (pose.flying) {
    cairo_new_path(cr);
    ellipse(cr, 158, 2, 12, 78);
    set(cr, hex(0xFFFFFF, 0.35));
    cairo_fill_preserve(cr);
    set(cr, with_alpha(LINE, 0.4));
    cairo_set_line_width(cr, L * 0.6);
    cairo_stroke(cr);
    for (int i = -1; i <= 1; i += 2) {
      cairo_new_path(cr);
      // Angles grow clockwise on the canvas because y points down, so one arc sits below the hub
      // and the other above it. Both run from the smaller to the larger angle; swapped, cairo_arc
      // would go round the long way.
      cairo_arc(cr, 150, 2, 64, i > 0 ? 0.3 : -1.0, i > 0 ? 1.0 : -0.3);
      cairo_set_line_width(cr, L * 0.8);
      cairo_stroke(cr);
    }
  } else {
    cairo_new_path(cr);
    ellipse(cr, 158, -34, 7, 36);
    inked(cr, hex(0x9C6B3A), L * 0.8);
    cairo_new_path(cr);
    ellipse(cr, 158, 38, 7, 36);
    inked(cr, hex(0x9C6B3A), L * 0.8);
  }
  // The hub is painted after the propeller to cover its middle.
  cairo_new_path(cr);
  cairo_move_to(cr, 148, -12);
  cairo_curve_to(cr, 172, -10, 174, 14, 148, 16);
  cairo_close_path(cr);
  inked(cr, brass, L * 0.8);

  // Near wing, in front of the body, coming towards us.
  wing(52, -66, -16, -120, 150 + lift * 0.3, 1.05, canvas, wood);
  cairo_restore(cr);
}

// Parcel and arms go first, because the body painted over them hides the upper ends of the strings
// and the joint of the arms. The pen width follows the same rule as in flyer(), with 2.4 as its
// full width.
void drone(cairo_t* cr, double x, double y, double scale, double tilt) {
  const Rgb red = hex(0xE0392B), red_dark = hex(0xA82A20);
  double L = 2.4 / scale * std::min(1.0, 0.5 + scale * 0.5);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, tilt);
  cairo_scale(cr, scale, scale);
  // Parcel on a string.
  set(cr, LINE);
  cairo_set_line_width(cr, L * 0.7);
  cairo_move_to(cr, -8, 10);
  cairo_line_to(cr, -12, 40);
  cairo_move_to(cr, 8, 10);
  cairo_line_to(cr, 12, 40);
  cairo_stroke(cr);
  poly(cr, {{-18, 40}, {18, 40}, {18, 66}, {-18, 66}});
  inked(cr, hex(0xC58B4F), L);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 40);
  cairo_line_to(cr, 0, 66);
  set(cr, hex(0xF3E3C0));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  // Arms and rotors.
  for (int side = -1; side <= 1; side += 2) {
    // The factor is 48.0 and not 48, since an int value inside the braces would be a narrowing
    // conversion to double and fail to compile.
    tube(cr, {{0, 0}, {side * 48.0, -10}}, 5, hex(0x2B2B33), L * 0.6);
    cairo_new_path(cr);
    ellipse(cr, side * 52, -14, 26, 6);
    set(cr, hex(0xFFFFFF, 0.45));
    cairo_fill_preserve(cr);
    set(cr, with_alpha(LINE, 0.6));
    cairo_set_line_width(cr, L * 0.6);
    cairo_stroke(cr);
    tube(cr, {{side * 52.0, -14}, {side * 52.0, -6}}, 4, hex(0x2B2B33), L * 0.5);
  }
  // Body with a visor and a light.
  cairo_new_path(cr);
  rounded_rect(cr, -24, -12, 48, 26, 11);
  inked(cr, red, L);
  cairo_new_path(cr);
  rounded_rect(cr, -24, 4, 48, 10, 5);
  set(cr, red_dark);
  cairo_fill(cr);
  cairo_new_path(cr);
  rounded_rect(cr, -4, -6, 22, 10, 5);
  inked(cr, hex(0x23303F), L * 0.6);
  set(cr, hex(0x8EF0FF));
  cairo_new_path(cr);
  cairo_arc(cr, 10, -1, 2.6, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_restore(cr);
}

// Scatters the birds up to spread sideways but only half that up or down, so the flock is wider
// than tall. The round line cap stays set on the context afterwards.
void birds(cairo_t* cr, double x, double y, double spread, int count, Rgb color, Rng& rng) {
  set(cr, color);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < count; ++i) {
    double bx = x + rng.uniform(-spread, spread), by = y + rng.uniform(-spread, spread) * 0.5;
    double s = rng.uniform(5, 9);
    cairo_new_path(cr);
    cairo_move_to(cr, bx - s, by - s * 0.3);
    cairo_curve_to(cr, bx - s * 0.6, by - s * 0.7, bx - s * 0.2, by - s * 0.5, bx, by);
    cairo_curve_to(cr, bx + s * 0.2, by - s * 0.5, bx + s * 0.6, by - s * 0.7, bx + s, by - s * 0.3);
    cairo_set_line_width(cr, 2.2);
    cairo_stroke(cr);
  }
}

// Goes once round the centre in random steps and fills a thin wedge at each, point inwards. Steps
// average 0.045 radians, which makes about 140 wedges.
void focus_lines(cairo_t* cr, double x, double y, double w, double h, double cx, double cy, double clear, Rgb color,
                 Rng& rng) {
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  set(cr, color);
  // The panel's diagonal is long enough to reach its corners from a centre inside it, and the clip
  // trims the rest.
  double far = std::hypot(w, h);
  for (double a = 0; a < 2 * M_PI; a += rng.uniform(0.02, 0.07)) {
    double d = clear * rng.uniform(1.0, 1.5), spread = rng.uniform(0.004, 0.014);
    cairo_new_path(cr);
    // The factor 1.25 turns the clear circle into an oval: with clear = 100 the points start 125
    // to 187.5 away sideways, but 100 to 150 straight up or down.
    cairo_move_to(cr, cx + std::cos(a) * d * 1.25, cy + std::sin(a) * d);
    cairo_line_to(cr, cx + std::cos(a - spread) * far, cy + std::sin(a - spread) * far);
    cairo_line_to(cr, cx + std::cos(a + spread) * far, cy + std::sin(a + spread) * far);
    cairo_close_path(cr);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

void page_balloon(cairo_t* cr, double cx, double cy, double rx, double ry, double tx, double ty, const char* text,
                  double size) {
  // (nx, ny) is the unit vector across the tail and b half the tail's width at its root, 16 for rx
  // = 100. The tip must differ from the centre, or len is 0 and the division yields no usable
  // numbers.
  double dx = tx - cx, dy = ty - cy, len = std::hypot(dx, dy), nx = -dy / len, ny = dx / len, b = rx * 0.16;
  auto body = [&] {
    cairo_new_path(cr);
    ellipse(cr, cx, cy, rx, ry);
  };
  // The tail starts at the balloon's centre, so its open root always lies under the white fill.
  auto tail = [&] {
    cairo_new_path(cr);
    cairo_move_to(cr, cx + nx * b, cy + ny * b);
    cairo_curve_to(cr, cx + dx * 0.6 + nx * b * 0.5, cy + dy * 0.6 + ny * b * 0.5, tx - dx * 0.1, ty - dy * 0.1, tx, ty);
    cairo_curve_to(cr, cx + dx * 0.7 - nx * b * 0.2, cy + dy * 0.7 - ny * b * 0.2, cx + dx * 0.3 - nx * b,
                   cy + dy * 0.3 - ny * b, cx - nx * b, cy - ny * b);
    cairo_close_path(cr);
  };
  set(cr, LINE);
  cairo_set_line_width(cr, 6);
  // Both outlines are stroked before either shape is filled. The white fills then cover the inner
  // half of the lines and the crossing between body and tail, leaving one joined outline 3 wide.
  // The std::function wrappers give the two lambdas a common type for the list.
  for (auto& part : {std::function<void()>(body), std::function<void()>(tail)}) {
    part();
    cairo_stroke(cr);
  }
  set(cr, hex(0xFFFFFF));
  for (auto& part : {std::function<void()>(body), std::function<void()>(tail)}) {
    part();
    cairo_fill(cr);
  }
  set_face(cr, Face::TextBold, size);
  centered_text(cr, text, cx, cy, hex(0x17263C), {}, 0, 1.15);
}

}  // namespace vxgen
