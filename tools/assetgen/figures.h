// tools/assetgen/figures.h: scenery and characters shared by the sample page and the harbor
// spreads: clouds, city blocks, the hero Mira, her flying machine and the courier drone.
#pragma once
#include "tools/assetgen/paint.h"

namespace vxgen {

inline const Rgb LINE = hex(0x1F2430);  // ink of figures and props

// A cumulus cloud whose flat base sits at y; `shade` is the colour of its underside.
void cloud(cairo_t* cr, double x, double y, double w, double h, Rng& rng, Rgb light, Rgb shade);

// A row of flat building silhouettes between x0 and x1 standing on base_y.
struct SkylineStyle {
  double min_h, max_h, min_w = 30, max_w = 90;
  Rgb color, window = hex(0, 0);  // window alpha 0: no windows
  double lit = 0.0;               // share of lit windows
};
void skyline(cairo_t* cr, double x0, double x1, double base_y, const SkylineStyle& s, Rng& rng);

// The flying machine, nose to the right, drawn about its centre with length ~ 400 * scale.
struct FlyerPose {
  bool flying = false;  // spinning propeller and no wheels on the ground
  bool pilot = false;   // Mira in the cockpit
  double wing_lift = 0; // raises the wings, in units of the chord
};
void flyer(cairo_t* cr, double x, double y, double scale, double angle, const FlyerPose& pose);

// A figure in a body frame 100 units tall: feet at y = 0, hips at (0, -42), facing right.
enum class Prop { None, Wrench, Parcel };
struct Pose {
  double lean = 0;  // turns the upper body about the hips, radians, forward positive
  Pt back_knee{-7, -22}, back_foot{-9, -6}, front_knee{8, -22}, front_foot{9, -6};
  Pt back_elbow{-17, -57}, back_hand{-10, -46}, front_elbow{17, -60}, front_hand{28, -57};
  Prop prop = Prop::Wrench;
  bool goggles_down = false, grin = false;
};
Pose pose_standing();
Pose pose_running();
Pose pose_leaping();
Pose pose_holding();

// Mira (or, with `keeper`, the lighthouse keeper) about `height` tall with the body frame's
// feet on feet_y; faces left when `left`.
void person(cairo_t* cr, double x, double feet_y, double height, bool left, const Pose& pose, bool keeper = false);
void mira_standing(cairo_t* cr, double x, double feet_y, double height, bool left);

// Mira's head and shoulders, head radius r, facing three-quarters right; `grin` opens the mouth.
void mira_head(cairo_t* cr, double cx, double cy, double r, bool goggles_down, bool grin);

// The keeper's head: grey beard and a captain's cap.
void keeper_head(cairo_t* cr, double cx, double cy, double r);

// The red courier drone, about 120 * scale wide.
void drone(cairo_t* cr, double x, double y, double scale, double tilt);

// Small flying birds: a pair of curved strokes each.
void birds(cairo_t* cr, double x, double y, double spread, int count, Rgb color, Rng& rng);

// Radiating speed lines that leave a clear oval around (cx, cy).
void focus_lines(cairo_t* cr, double x, double y, double w, double h, double cx, double cy, double clear,
                 Rgb color, Rng& rng);

// A hand-lettered speech balloon with its tail tip at (tx, ty).
void page_balloon(cairo_t* cr, double cx, double cy, double rx, double ry, double tx, double ty,
                  const char* text, double size);

}  // namespace vxgen
