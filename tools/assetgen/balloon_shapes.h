// tools/assetgen/balloon_shapes.h: outline paths of balloon bodies and tails.
#pragma once
#include "tools/assetgen/balloons.h"

namespace vxgen {

struct Box {
  double x, y, w, h;
  double cx() const { return x + w / 2; }
  double cy() const { return y + h / 2; }
};

// Appends the body outline, scaled so that its extents fill `box` exactly.
void body_path(cairo_t* cr, const BalloonSpec& spec, Box box, Rng& rng);

// Appends the tail towards `tip`. `body` is the body outline alone (for thought bubbles, which
// start where the line from the centre leaves the body).
void tail_path(cairo_t* cr, const BalloonSpec& spec, Box box, Pt tip, cairo_path_t* body);

// Whether the body keeps sharp corners (bursts) or gets round joins.
bool sharp_body(Body body);

}  // namespace vxgen
