// tools/assetgen/harbor_props.h: boats, piers, houses, trams and the lighthouse of the harbor.
#pragma once
#include "tools/assetgen/figures.h"

namespace vxgen {

// Water from y0 down to y1 with ripple strokes; `glint` (alpha > 0) adds a column of sun or
// lamp reflections centred on glint_x.
void water(cairo_t* cr, double x0, double x1, double y0, double y1, Rgb top, Rgb bottom, Rgb ripple, Rng& rng);
void glints(cairo_t* cr, double cx, double y0, double y1, double width, Rgb color, Rng& rng);

// Long thin evening clouds.
void streak_cloud(cairo_t* cr, double x, double y, double w, double h, Rgb light, Rgb shade);
void stars(cairo_t* cr, double x0, double x1, double y0, double y1, int count, Rng& rng);

enum class BoatKind { Fishing, Sail, Row };
struct BoatStyle {
  BoatKind kind = BoatKind::Fishing;
  Rgb hull = hex(0x2F6690), stripe = hex(0xF4F1E8), cabin = hex(0xF4F1E8);
  bool lights = false;  // lit cabin windows and a mast lamp, for dusk
};
// A boat floating on waterline_y, `length` pixels long, bow to the right unless `left`; its
// reflection is drawn in the water below it.
void boat(cairo_t* cr, double x, double waterline_y, double length, bool left, const BoatStyle& s);

// A wooden pier deck from (x0, y) to (x1, y) with pilings and optional lamp posts.
void pier(cairo_t* cr, double x0, double x1, double y, double deck, Rgb wood, int lamps, bool lit);

// A row of narrow town houses whose fronts stand on the line from (x0, y0) to (x1, y1).
void houses(cairo_t* cr, double x0, double y0, double x1, double y1, double min_h, double max_h, Rng& rng,
            double dusk);

// A tram car on a slope, centred at (x, y), `length` long, tilted by `angle`.
void tram(cairo_t* cr, double x, double y, double length, double angle, bool lit);

// A striped lighthouse whose tower foot is at (x, base) and lantern top at `top`.
void lighthouse(cairo_t* cr, double x, double base, double top, double width, bool lit);

// Light from a lamp at (x, y): a glow and, with `beam`, a cone towards `angle`.
void glow(cairo_t* cr, double x, double y, double r, Rgb c, double strength = 1.0);
void beam(cairo_t* cr, double x, double y, double angle, double length, double spread, Rgb c);

}  // namespace vxgen
