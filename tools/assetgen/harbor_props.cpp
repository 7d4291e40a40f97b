/*
 * Supplies the building blocks of the harbor scenes: water and light effects, boats, piers,
 * houses, a tram and a lighthouse. Boats and trams are drawn in a frame 100 units long that is
 * scaled to the wanted length, while the other props work directly in canvas units. Small local
 * helpers build a path, ink it or stroke a line, and glow() adds light to lamps, windows and the
 * lantern. Source colour, line width and in places the line cap remain changed on the context, so
 * a caller has to set its own before drawing.
 */
#include "tools/assetgen/harbor_props.h"

#include <algorithm>
#include <cmath>

namespace vxgen {
namespace {

// Replaces the current path with a closed polygon and paints nothing, so a fill or inked() must
// follow. The first cairo_line_to acts as a move because the new path has no current point.
void poly(cairo_t* cr, std::initializer_list<Pt> pts) {
  cairo_new_path(cr);
  for (Pt p : pts) cairo_line_to(cr, p.x, p.y);
  cairo_close_path(cr);
}

void inked(cairo_t* cr, Rgb fill, double w) { fill_ink(cr, fill, LINE, w); }

void line(cairo_t* cr, double x0, double y0, double x1, double y1, double w, Rgb c) {
  cairo_new_path(cr);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  set(cr, c);
  cairo_set_line_width(cr, w);
  cairo_stroke(cr);
}

}  // namespace

// Fills the sea with a gradient and lays ripples over it row by row, using depth, 0 at the horizon
// and near 1 at the front, to fake perspective. Needs y1 above y0. Ripples are not clipped and may
// run past x1.
void water(cairo_t* cr, double x0, double x1, double y0, double y1, Rgb top, Rgb bottom, Rgb ripple, Rng& rng) {
  vertical_gradient(cr, y0, y1, top, bottom);
  cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
  cairo_fill(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Rows spread out towards the viewer: 2 apart at the horizon, about 16 apart 400 units further
  // down.
  for (double y = y0 + 3; y < y1; y += 2 + (y - y0) * 0.035) {
    double depth = (y - y0) / (y1 - y0);
    // Fewer but longer ripples in front: a sea 1400 wide has 23 in its first row and about 6 in
    // its last.
    int n = static_cast<int>((x1 - x0) / (60 + 160 * depth));
    for (int i = 0; i < n; ++i) {
      double x = rng.uniform(x0, x1), len = rng.uniform(10, 40) * (0.4 + depth * 2.2);
      bool light = rng.chance(0.5);
      set(cr, light ? with_alpha(ripple, ripple.a * rng.uniform(0.4, 1)) : hex(0x000000, 0.06 + depth * 0.06));
      cairo_set_line_width(cr, 1 + depth * 2.5);
      cairo_move_to(cr, x, y);
      cairo_line_to(cr, x + len, y);
      cairo_stroke(cr);
    }
  }
}

// Scatters short bright strokes around cx to form a light path that widens from 0.3 to 1.2 times
// width on either side, with 2 to 4 strokes in a row.
void glints(cairo_t* cr, double cx, double y0, double y1, double width, Rgb color, Rng& rng) {
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (double y = y0 + 2; y < y1; y += 3 + (y - y0) * 0.03) {
    double depth = (y - y0) / (y1 - y0);
    double half = width * (0.3 + depth * 0.9);
    int n = 2 + static_cast<int>(depth * 3);
    for (int i = 0; i < n; ++i) {
      double x = cx + rng.uniform(-half, half), len = rng.uniform(6, 26) * (0.5 + depth * 1.5);
      // Full strength at cx, falling towards the sides. The + 1 keeps it just above zero at the
      // very edge and avoids a division by zero when width is 0.
      double fade = 1 - std::abs(x - cx) / (half + 1);
      set(cr, with_alpha(color, color.a * fade * rng.uniform(0.5, 1.0)));
      cairo_set_line_width(cr, 1.5 + depth * 3);
      cairo_move_to(cr, x - len / 2, y);
      cairo_line_to(cr, x + len / 2, y);
      cairo_stroke(cr);
    }
  }
}

// Puts a flat ellipse and two smaller humps into one path and fills them together, so overlaps
// don't show. The gradient spans y - h to y + h, which takes in the highest hump at y - 0.8 h.
void streak_cloud(cairo_t* cr, double x, double y, double w, double h, Rgb light, Rgb shade) {
  vertical_gradient(cr, y - h, y + h, light, shade);
  cairo_new_path(cr);
  ellipse(cr, x, y, w / 2, h / 2);
  ellipse(cr, x - w * 0.18, y - h * 0.35, w * 0.26, h * 0.45);
  ellipse(cr, x + w * 0.2, y - h * 0.2, w * 0.22, h * 0.4);
  cairo_fill(cr);
}

void stars(cairo_t* cr, double x0, double x1, double y0, double y1, int count, Rng& rng) {
  for (int i = 0; i < count; ++i) {
    // The power crowds stars towards y0: a draw of 0.5 lands at about 0.33 of the height. Alpha
    // drops as well, to 30% of its draw at y1.
    double x = rng.uniform(x0, x1), y = y0 + (y1 - y0) * std::pow(rng.uniform(), 1.6);
    double a = rng.uniform(0.3, 1.0) * (1 - (y - y0) / (y1 - y0) * 0.7);
    set(cr, hex(0xFFF6E0, a));
    cairo_new_path(cr);
    cairo_arc(cr, x, y, rng.uniform(0.7, 1.8), 0, 2 * M_PI);
    cairo_fill(cr);
    // About 6 in 100 stars get a four-pointed sparkle on top, filled in the colour already set for
    // the star.
    if (rng.chance(0.06)) {
      double s = rng.uniform(5, 9);
      poly(cr, {{x - s, y}, {x - 1, y - 1}, {x, y - s}, {x + 1, y - 1}, {x + s, y}, {x + 1, y + 1}, {x, y + s}, {x - 1, y + 1}});
      cairo_fill(cr);
    }
  }
}

namespace {

// The boat above its waterline, in a frame 100 units long with the waterline at y = 0.
void boat_shape(cairo_t* cr, const BoatStyle& s, double L) {
  // Rig and cabin are painted before the hull, which then covers their lower ends. L is the
  // outline width already corrected for scale; the plain numbers passed to line() grow and shrink
  // with the boat.
  const Rgb wood = hex(0x8A5A2B), sail = hex(0xF3E9D2);
  if (s.kind == BoatKind::Sail) {
    line(cr, 4, -14, 4, -118, 3, LINE);
    line(cr, 4, -118, 52, -16, 1.2, with_alpha(LINE, 0.7));
    line(cr, 4, -118, -46, -14, 1.2, with_alpha(LINE, 0.7));
    line(cr, 4, -30, -40, -28, 3, wood);
    cairo_new_path(cr);
    cairo_move_to(cr, 4, -32);
    cairo_curve_to(cr, -10, -38, -30, -36, -40, -31);
    cairo_curve_to(cr, -30, -26, -10, -27, 4, -28);
    cairo_close_path(cr);
    inked(cr, sail, L * 0.8);
    if (s.lights) glow(cr, 4, -118, 10, hex(0xFFE08A));
  }
  if (s.kind == BoatKind::Fishing) {
    line(cr, 22, -14, 22, -78, 3, LINE);
    line(cr, 22, -78, 52, -18, 1.2, with_alpha(LINE, 0.7));
    line(cr, 22, -78, -44, -14, 1.2, with_alpha(LINE, 0.7));
    line(cr, 22, -60, 40, -60, 2.5, LINE);
    poly(cr, {{22, -78}, {36, -74}, {22, -70}});
    set(cr, hex(0xE0392B));
    cairo_fill(cr);
    poly(cr, {{-26, -14}, {-26, -38}, {6, -38}, {10, -14}});
    inked(cr, s.cabin, L);
    poly(cr, {{-30, -38}, {10, -38}, {8, -43}, {-28, -43}});
    inked(cr, s.hull, L * 0.8);
    for (double wx : {-20.0, -8.0}) {
      cairo_new_path(cr);
      cairo_rectangle(cr, wx, -32, 8, 8);
      inked(cr, s.lights ? hex(0xFFD77A) : hex(0x9ED0E6), L * 0.6);
    }
    if (s.lights) {
      // Added after the panes so that the light spills over the window frames and the cabin wall.
      glow(cr, -12, -28, 22, hex(0xFFC95A), 0.6);
      glow(cr, 22, -78, 10, hex(0xFFE08A));
    }
  }
  // Hull with a raised bow and a pale stripe under the gunwale.
  cairo_new_path(cr);
  cairo_move_to(cr, -50, -13);
  cairo_curve_to(cr, -10, -13, 30, -14, 56, -22);
  cairo_curve_to(cr, 50, -10, 44, -2, 36, 0);
  cairo_line_to(cr, -44, 0);
  cairo_curve_to(cr, -48, -4, -50, -8, -50, -13);
  cairo_close_path(cr);
  // A rowing boat ignores the hull and stripe colours of its style and takes fixed wood tones, so
  // those fields may be left empty for it.
  inked(cr, s.kind == BoatKind::Row ? hex(0xC98F56) : s.hull, L);
  cairo_new_path(cr);
  cairo_move_to(cr, -49, -11);
  cairo_curve_to(cr, -10, -11, 30, -12, 54, -19);
  cairo_line_to(cr, 52, -15);
  cairo_curve_to(cr, 30, -8, -10, -7, -48, -7);
  cairo_close_path(cr);
  set(cr, s.kind == BoatKind::Row ? hex(0x8A5A2B) : s.stripe);
  cairo_fill(cr);
  if (s.kind == BoatKind::Row) {
    line(cr, -10, -14, -34, 4, 2.5, wood);
    line(cr, 10, -14, 30, 2, 2.5, wood);
  }
}

}  // namespace

// Draws the boat twice through boat_shape(), first as a faint reflection and then for real, so any
// change to the shape shows in both. The length must be above 0.
void boat(cairo_t* cr, double x, double waterline_y, double length, bool left, const BoatStyle& s) {
  // Keeps the outline at least 2 wide on the canvas. At length 60, k is 0.6 and L is 3.33, giving
  // 2; at length 280 the floor of 1.3 applies and the line is 3.64 wide.
  double k = length / 100.0, L = std::max(1.3, 2.0 / k) ;
  cairo_save(cr);
  cairo_translate(cr, x, waterline_y);
  // The bow points right in the frame, so a negative x scale turns the boat to the left.
  cairo_scale(cr, left ? -k : k, k);
  // Reflection: the boat mirrored in the water, broken into ripple bands.
  cairo_save(cr);
  cairo_new_path(cr);
  // Bands 3.2 high at every 5 units, shifted sideways by a sine, become the clip. The gaps between
  // them break up the mirrored picture like ripples.
  for (double y = 1; y < 120; y += 5) cairo_rectangle(cr, -80 + std::sin(y) * 4, y, 160, 3.2);
  cairo_clip(cr);
  // The group collects the whole mirrored boat and lays it down once at 0.3. Painting each part at
  // that alpha would let mast and cabin show through the hull.
  cairo_push_group(cr);
  // Flips the boat below the waterline at 80% of its height. The group saves and restores the
  // state, so the flip ends with it.
  cairo_scale(cr, 1, -0.8);
  boat_shape(cr, s, L);
  cairo_pop_group_to_source(cr);
  cairo_paint_with_alpha(cr, 0.3);
  cairo_restore(cr);
  boat_shape(cr, s, L);
  cairo_restore(cr);
}

// Posts go first so the deck covers their tops, then come the planks and the lamps. With lit false
// a lamp only loses its warm glass and its glow.
void pier(cairo_t* cr, double x0, double x1, double y, double deck, Rgb wood, int lamps, bool lit) {
  Rgb dark = mix(wood, hex(0x000000), 0.35);
  for (double px = x0 + 10; px < x1 - 4; px += 46) {
    cairo_new_path(cr);
    cairo_rectangle(cr, px, y, deck * 0.7, deck * 3.2);
    set(cr, dark);
    cairo_fill(cr);
  }
  cairo_new_path(cr);
  cairo_rectangle(cr, x0, y, x1 - x0, deck);
  inked(cr, wood, 2.5);
  set(cr, dark);
  cairo_set_line_width(cr, 1.2);
  for (double px = x0 + 14; px < x1; px += 14) {
    cairo_move_to(cr, px, y + 2);
    cairo_line_to(cr, px, y + deck - 2);
  }
  cairo_stroke(cr);
  for (int i = 0; i < lamps; ++i) {
    // Each lamp stands in the middle of an equal share of the deck: three lamps from -10 to 760
    // stand at about 118, 375 and 632.
    double lx = x0 + (x1 - x0) * (i + 0.5) / lamps;
    line(cr, lx, y, lx, y - deck * 5, 3, hex(0x2A2A30));
    cairo_new_path(cr);
    rounded_rect(cr, lx - 5, y - deck * 5 - 12, 10, 12, 2);
    inked(cr, lit ? hex(0xFFE3A0) : hex(0xCFD6DE), 1.5);
    if (lit) glow(cr, lx, y - deck * 5 - 6, 46, hex(0xFFC96B), 0.8);
  }
}

// Sets a row of houses along the slanted ground line from (x0, y0) to (x1, y1), moving right until
// x1 is passed, so the last house may stick out. dusk, from 0 to 1, darkens the colours and raises
// the share of lit windows from 15% to 60%.
void houses(cairo_t* cr, double x0, double y0, double x1, double y1, double min_h, double max_h, Rng& rng, double dusk) {
  const uint32_t fronts[] = {0xE8A87C, 0xF6D186, 0x8FB9A8, 0xF29C9C, 0xC3B1E1, 0xF4EBD9, 0x9FC5E8, 0xE8C07D};
  Rgb night = hex(0x2A2550);
  for (double x = x0; x < x1;) {
    double w = rng.uniform(38, 70), h = rng.uniform(min_h, max_h);
    double t0 = (x - x0) / (x1 - x0), t1 = (x + w - x0) / (x1 - x0);
    // The base follows the lower end of the ground line and the top the higher end, so no gap
    // opens under a house on a slope. If the ground drops 27 across a house with h = 80, its front
    // is 113 high, including the 6 below ground.
    double base = std::max(y0 + (y1 - y0) * t0, y0 + (y1 - y0) * t1) + 6;
    double top = std::min(y0 + (y1 - y0) * t0, y0 + (y1 - y0) * t1) - h;
    // The index range has to match the eight entries of fronts; change both together.
    Rgb front = mix(hex(fronts[rng.range(0, 7)]), night, dusk * 0.6);
    Rgb roof = mix(hex(rng.chance(0.7) ? 0xB5543C : 0x5E6C84), night, dusk * 0.6);
    cairo_new_path(cr);
    cairo_rectangle(cr, x, top, w, base - top);
    inked(cr, front, 2);
    if (rng.chance(0.6)) {
      poly(cr, {{x - 3, top}, {x + w / 2, top - w * 0.32}, {x + w + 3, top}});
    } else {
      poly(cr, {{x - 2, top}, {x + w + 2, top}, {x + w + 2, top - 6}, {x - 2, top - 6}});
    }
    inked(cr, roof, 2);
    int cols = w > 55 ? 3 : 2;
    // Divides the front into equal strips, alternately wall and window. With w = 63 there are
    // three columns in seven strips of 9, and windows start at 9, 27 and 45.
    double ww = w / (cols * 2 + 1), wh = ww * 1.5;
    for (double wy = top + wh * 0.7; wy + wh < base - wh * 0.4; wy += wh * 1.8)
      for (int c = 0; c < cols; ++c) {
        double wx = x + ww * (1 + 2 * c);
        bool lit = rng.chance(0.15 + dusk * 0.45);
        cairo_new_path(cr);
        cairo_rectangle(cr, wx, wy, ww, wh);
        Rgb glass = lit ? hex(0xFFD77A) : mix(hex(0x5B6B86), night, dusk * 0.5);
        fill_ink(cr, glass, mix(LINE, front, 0.3), 1.2);
        if (lit && dusk > 0.5) glow(cr, wx + ww / 2, wy + wh / 2, ww * 2.2, hex(0xFFC96B), 0.35);
      }
    x += w + rng.uniform(0, 3);
  }
}

// (x, y) is the middle of the car's lower edge and also the point it turns about, so a sloping
// street needs only its height there and its angle. The wheels reach 6 frame units lower.
void tram(cairo_t* cr, double x, double y, double length, double angle, bool lit) {
  double k = length / 100.0, L = std::max(1.4, 2.2 / k);
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  cairo_scale(cr, k, k);
  line(cr, -10, -34, 18, -62, 2.2, LINE);
  cairo_new_path(cr);
  rounded_rect(cr, -50, -34, 100, 34, 6);
  inked(cr, hex(0xF2C14E), L);
  cairo_new_path(cr);
  cairo_rectangle(cr, -50, -10, 100, 10);
  set(cr, hex(0xC8413B));
  cairo_fill(cr);
  // The red band has square corners and runs over the inked edge, so the outline is stroked again
  // on top.
  cairo_new_path(cr);
  rounded_rect(cr, -50, -34, 100, 34, 6);
  set(cr, LINE);
  cairo_set_line_width(cr, L);
  cairo_stroke(cr);
  poly(cr, {{-44, -34}, {44, -34}, {40, -39}, {-40, -39}});
  inked(cr, hex(0xE9E2D0), L * 0.8);
  for (int i = 0; i < 6; ++i) {
    cairo_new_path(cr);
    rounded_rect(cr, -44 + i * 15, -28, 11, 13, 2);
    inked(cr, lit ? hex(0xFFE39A) : hex(0xA9D4E6), L * 0.6);
  }
  for (double wx : {-32.0, 32.0}) {
    cairo_new_path(cr);
    cairo_arc(cr, wx, 1, 5, 0, 2 * M_PI);
    inked(cr, hex(0x2B2B33), L * 0.6);
  }
  cairo_restore(cr);
}

// top is not the highest point: the lantern room starts 0.1 width below it, while the dome and its
// rod rise above it. The gallery lies 0.73 width below top, and base must be lower than that.
void lighthouse(cairo_t* cr, double x, double base, double top, double width, bool lit) {
  double lantern_h = width * 0.55, gallery_y = top + lantern_h + width * 0.18;
  double bw = width / 2, tw = width * 0.34;
  // Tower with red bands.
  poly(cr, {{x - bw, base}, {x - tw, gallery_y}, {x + tw, gallery_y}, {x + bw, base}});
  // Filling and clipping both consume the path, so a copy serves for the fill's successors, the
  // clip and the final outline.
  cairo_path_t* tower = cairo_copy_path(cr);
  set(cr, hex(0xF4EFE6));
  cairo_fill(cr);
  cairo_save(cr);
  cairo_append_path(cr, tower);
  cairo_clip(cr);
  set(cr, hex(0xC8413B));
  double band = (base - gallery_y) / 7;
  // Seven equal bands with 1, 3 and 5 in red, so the tower begins and ends in white. The
  // rectangles have the full base width and the clip trims them to the tapering walls.
  for (int i = 1; i < 7; i += 2) {
    cairo_rectangle(cr, x - bw, gallery_y + band * i, width, band);
  }
  cairo_fill(cr);
  cairo_pattern_t* shade = cairo_pattern_create_linear(x - bw, 0, x + bw, 0);
  add_stop(shade, 0, hex(0x000000, 0.0));
  add_stop(shade, 0.6, hex(0x000000, 0.0));
  add_stop(shade, 1, hex(0x1A1440, 0.35));
  cairo_set_source(cr, shade);
  // Paints the whole clip region, which darkens only the right side because the gradient is clear
  // up to 60% of the width.
  cairo_paint(cr);
  cairo_pattern_destroy(shade);
  cairo_restore(cr);
  cairo_append_path(cr, tower);
  set(cr, LINE);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  cairo_path_destroy(tower);
  // Door and two small windows.
  cairo_new_path(cr);
  rounded_rect(cr, x - width * 0.09, base - width * 0.34, width * 0.18, width * 0.34, width * 0.08);
  inked(cr, hex(0x3B2A22), 2.5);
  for (double t : {0.35, 0.62}) {
    double wy = gallery_y + (base - gallery_y) * t;
    cairo_new_path(cr);
    rounded_rect(cr, x - width * 0.05, wy, width * 0.1, width * 0.14, width * 0.04);
    inked(cr, lit ? hex(0xFFD77A) : hex(0x5B6B86), 2);
  }
  // Lantern room, gallery and dome.
  if (lit) glow(cr, x, top + lantern_h * 0.5, width * 2.6, hex(0xFFE8A0), 1.0);
  // Painted over the halo, so the room keeps a crisp outline. Its floor, 0.65 width below top,
  // coincides with the upper edge of the gallery deck.
  cairo_new_path(cr);
  cairo_rectangle(cr, x - tw * 0.8, top + width * 0.1, tw * 1.6, lantern_h);
  inked(cr, lit ? hex(0xFFF1B8) : hex(0xBFE3F2), 2.5);
  for (double f : {-0.3, 0.3}) line(cr, x + tw * f * 1.6, top + width * 0.1, x + tw * f * 1.6, top + width * 0.1 + lantern_h, 2, LINE);
  cairo_new_path(cr);
  cairo_rectangle(cr, x - tw * 1.35, gallery_y - width * 0.08, tw * 2.7, width * 0.1);
  inked(cr, hex(0x2B2B33), 2.5);
  cairo_new_path(cr);
  cairo_rectangle(cr, x - tw * 1.3, top + lantern_h + width * 0.06, tw * 2.6, width * 0.04);
  set(cr, LINE);
  cairo_fill(cr);
  // Eight steps give nine posts. The extra 0.1 keeps the last one when rounding errors add up in
  // rx.
  for (double rx = x - tw * 1.3; rx <= x + tw * 1.3 + 0.1; rx += tw * 2.6 / 8)
    line(cr, rx, top + lantern_h + width * 0.08, rx, gallery_y - width * 0.08, 1.8, LINE);
  cairo_new_path(cr);
  cairo_move_to(cr, x - tw * 0.95, top + width * 0.1);
  cairo_curve_to(cr, x - tw * 0.9, top - width * 0.2, x + tw * 0.9, top - width * 0.2, x + tw * 0.95, top + width * 0.1);
  cairo_close_path(cr);
  inked(cr, hex(0xC8413B), 2.5);
  // The dome's curve peaks 0.125 width above top, so the rod starts right at its crown and ends
  // 0.3 width above top.
  line(cr, x, top - width * 0.13, x, top - width * 0.3, 2.5, LINE);
}

// Alpha falls quickly to the first 30% of the radius and then slowly to zero at r, so the edge of
// the disc can't be seen. It covers what is already drawn, which makes the moment of the call
// matter.
void glow(cairo_t* cr, double x, double y, double r, Rgb c, double strength) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  add_stop(g, 0, with_alpha(c, 0.9 * strength));
  add_stop(g, 0.3, with_alpha(c, 0.35 * strength));
  add_stop(g, 1, with_alpha(c, 0));
  cairo_set_source(cr, g);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// The gradient reaches zero at the same distance as the wedge's far corners, so the beam fades out
// without a visible end. Length 1250 and spread 0.065 make it about 162 wide there.
void beam(cairo_t* cr, double x, double y, double angle, double length, double spread, Rgb c) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, length);
  add_stop(g, 0, with_alpha(c, 0.55));
  add_stop(g, 1, with_alpha(c, 0));
  cairo_set_source(cr, g);
  // The near end is a vertical edge 8 high, which suits beams close to horizontal.
  poly(cr, {{x, y - 4}, {x + std::cos(angle - spread) * length, y + std::sin(angle - spread) * length},
            {x + std::cos(angle + spread) * length, y + std::sin(angle + spread) * length}, {x, y + 4}});
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

}  // namespace vxgen
