// tools/assetgen/ink.h: small inking helpers for the figures (internal to the generator).
#pragma once
#include <initializer_list>
#include <utility>

#include "tools/assetgen/figures.h"

namespace vxgen::ink {

// An outlined tube along a polyline: ink first, then the colour inside it. Used for limbs,
// straps and struts so that they join without seams.
inline void tube(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts, double width, Rgb color,
                 double ink) {
  auto path = [&] {
    cairo_new_path(cr);
    bool first = true;
    for (auto [x, y] : pts) {
      if (first) cairo_move_to(cr, x, y);
      else cairo_line_to(cr, x, y);
      first = false;
    }
  };
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  path();
  set(cr, LINE);
  cairo_set_line_width(cr, width + 2 * ink);
  cairo_stroke(cr);
  path();
  set(cr, color);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
}

inline void poly(cairo_t* cr, std::initializer_list<std::pair<double, double>> pts) {
  cairo_new_path(cr);
  for (auto [x, y] : pts) cairo_line_to(cr, x, y);
  cairo_close_path(cr);
}

inline void inked(cairo_t* cr, Rgb fill, double ink) { fill_ink(cr, fill, LINE, ink); }

}  // namespace vxgen::ink
