// Mira and the lighthouse keeper: heads, bodies and poses.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/figures.h"
#include "tools/assetgen/ink.h"

namespace vxgen {

using ink::inked;
using ink::poly;
using ink::tube;

// Everything is drawn in a head space of radius 10 around the centre, so the numbers below stay
// the same whatever r is. Later shapes cover earlier ones, which makes the order from ponytail to
// goggles matter. r must be above zero, since it sets the scale and also divides the line width.
// The save and restore pair keeps the moved frame from reaching the caller.
void mira_head(cairo_t* cr, double cx, double cy, double r, bool goggles_down, bool grin) {
  const Rgb skin = hex(0xF6CBA8), skin_dark = hex(0xE2A781), hair = hex(0x5A3325), hair_light = hex(0x7E4B35);
  const Rgb brass = hex(0xD4A93F), lens = hex(0x8EDBE6), strap = hex(0x6B4A2E);
  double L = std::max(1.4, r * 0.07);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, r / 10.0, r / 10.0);
  // Cairo scales the pen with the frame, so the width is divided by the scale to come out right in
  // the caller's units. At r = 10.5 the floor of 1.4 beats 0.735 and becomes 1.33 head units; at r
  // = 92 the width is 6.44 and becomes 0.7. The floor applies below r = 20.
  L = L * 10.0 / r;
  // Ponytail behind the head.
  cairo_new_path(cr);
  cairo_move_to(cr, -7, -6);
  cairo_curve_to(cr, -17, -8, -22, 2, -20, 10);
  cairo_curve_to(cr, -18, 6, -15, 4, -12, 4);
  cairo_curve_to(cr, -10, 2, -8, 0, -7, -6);
  inked(cr, hair, L);
  // Face and jaw, three-quarters to the right.
  cairo_new_path(cr);
  cairo_move_to(cr, -8.5, -3);
  cairo_curve_to(cr, -10, -12, -2, -13.5, 4, -12);
  cairo_curve_to(cr, 10, -10.5, 11.5, -4, 10.8, 1);
  cairo_curve_to(cr, 10.4, 5, 7.5, 10.5, 2.5, 11);
  cairo_curve_to(cr, -3, 11.5, -8, 7, -8.5, -3);
  cairo_close_path(cr);
  inked(cr, skin, L);
  // Ear.
  cairo_new_path(cr);
  ellipse(cr, -7.9, 0.8, 1.9, 2.6);
  inked(cr, skin, L * 0.8);
  cairo_new_path(cr);
  cairo_arc(cr, -7.9, 0.8, 0.9, -1.2, 1.6);
  set(cr, skin_dark);
  cairo_set_line_width(cr, L * 0.6);
  cairo_stroke(cr);
  // Hair: a cap with a side-swept fringe.
  cairo_new_path(cr);
  // The cap has to come after the face and the ear, because its lower edge is meant to overlap the
  // forehead and the top of the ear.
  cairo_move_to(cr, -9.5, 2);
  cairo_curve_to(cr, -12, -10, -3, -15.5, 4, -13.5);
  cairo_curve_to(cr, 10, -12, 12.5, -7, 11.4, -2.5);
  cairo_curve_to(cr, 8, -7, 4, -6.5, 1, -8);
  cairo_curve_to(cr, -1, -5, -3.5, -4.5, -5.5, -4.5);
  cairo_curve_to(cr, -6.5, -2.5, -7.5, 0, -9.5, 2);
  cairo_close_path(cr);
  inked(cr, hair, L);
  cairo_new_path(cr);
  cairo_move_to(cr, -5, -10.5);
  cairo_curve_to(cr, -1, -13, 4, -12.5, 7, -10.5);
  set(cr, hair_light);
  cairo_set_line_width(cr, L * 1.2);
  cairo_stroke(cr);
  // Eyes, brows, nose and mouth.
  double ey = goggles_down ? 100 : 0;  // hidden behind the lenses
  if (ey == 0) {
    set(cr, LINE);
    for (double ex : {1.6, 7.6}) {
      cairo_new_path(cr);
      ellipse(cr, ex, -1.5, 1.05, 1.5);
      cairo_fill(cr);
      cairo_new_path(cr);
      cairo_move_to(cr, ex - 1.8, -4.6);
      cairo_curve_to(cr, ex - 0.8, -5.6, ex + 0.8, -5.6, ex + 1.6, -4.8);
      cairo_set_line_width(cr, L * 0.8);
      cairo_stroke(cr);
    }
    set(cr, hex(0xFFFFFF));
    cairo_new_path(cr);
    // Both highlights share one path. Cairo joins the second arc to the first with a straight line
    // from x = 2.3 to x = 8.3, and the fill closes back along the same line, so the join has no
    // area and does not show. Stroking this path would make it visible.
    cairo_arc(cr, 1.9, -2.0, 0.4, 0, 2 * M_PI);
    cairo_arc(cr, 7.9, -2.0, 0.4, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  set(cr, hex(0xF28B82, 0.5));
  cairo_new_path(cr);
  ellipse(cr, 0.5, 3.2, 1.8, 1.0);
  ellipse(cr, 9.2, 3.0, 1.3, 1.0);
  cairo_fill(cr);
  set(cr, skin_dark);
  cairo_new_path(cr);
  cairo_move_to(cr, 9.8, 0.2);
  cairo_curve_to(cr, 10.6, 1.4, 10.8, 2.4, 9.6, 2.8);
  cairo_set_line_width(cr, L * 0.7);
  cairo_stroke(cr);
  cairo_new_path(cr);
  if (grin) {
    cairo_move_to(cr, 3.2, 5.2);
    cairo_curve_to(cr, 5, 5.8, 8, 5.6, 9.4, 4.6);
    cairo_curve_to(cr, 9, 8, 4.5, 8.8, 3.2, 5.2);
    cairo_close_path(cr);
    inked(cr, hex(0x8E2F2A), L * 0.7);
    cairo_new_path(cr);
    // The teeth are a smaller shape without an outline, laid over the dark mouth, so they must
    // follow it.
    cairo_move_to(cr, 3.8, 5.5);
    cairo_curve_to(cr, 5.5, 6.1, 8, 5.9, 9.0, 5.0);
    cairo_line_to(cr, 8.6, 6.1);
    cairo_curve_to(cr, 7, 6.6, 5, 6.6, 4.1, 6.2);
    cairo_close_path(cr);
    set(cr, hex(0xFFFFFF));
    cairo_fill(cr);
  } else {
    cairo_move_to(cr, 4, 5.4);
    cairo_curve_to(cr, 5.5, 6.6, 7.6, 6.4, 8.8, 5.2);
    set(cr, LINE);
    cairo_set_line_width(cr, L * 0.8);
    cairo_stroke(cr);
  }
  // Flying goggles: a strap round the head and two brass-rimmed lenses.
  double gy = goggles_down ? -1.5 : -9.5;
  tube(cr, {{-9.4, gy + 1.5}, {-2, gy + 0.5}, {11, gy}}, 2.2, strap, L * 0.6);
  for (double gx : {2.0, 8.2}) {
    cairo_new_path(cr);
    // The head is turned to the right, so the lens at 8.2 is the far one and is drawn narrower,
    // 2.4 against 2.9, to look foreshortened.
    ellipse(cr, gx, gy, gx > 5 ? 2.4 : 2.9, 2.8);
    inked(cr, brass, L * 0.8);
    cairo_new_path(cr);
    ellipse(cr, gx + 0.1, gy, gx > 5 ? 1.6 : 2.0, 2.0);
    set(cr, lens);
    cairo_fill(cr);
    set(cr, hex(0xFFFFFF, 0.8));
    cairo_new_path(cr);
    cairo_arc(cr, gx - 0.5, gy - 0.7, 0.55, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_restore(cr);
}

// Uses the same radius-10 frame and line width rule as mira_head, so person can place either head
// with the same call.
void keeper_head(cairo_t* cr, double cx, double cy, double r) {
  const Rgb skin = hex(0xEDBF9A), grey = hex(0xDCDCDC), cap = hex(0x1E2A44);
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, r / 10.0, r / 10.0);
  double L = std::max(1.4, r * 0.07) * 10.0 / r;
  cairo_new_path(cr);
  // This outline has the same points as the face in mira_head but is a separate copy; a change to
  // one head's shape does not carry over to the other.
  cairo_move_to(cr, -8.5, -3);
  cairo_curve_to(cr, -10, -12, -2, -13.5, 4, -12);
  cairo_curve_to(cr, 10, -10.5, 11.5, -4, 10.8, 1);
  cairo_curve_to(cr, 10.4, 5, 7.5, 10.5, 2.5, 11);
  cairo_curve_to(cr, -3, 11.5, -8, 7, -8.5, -3);
  cairo_close_path(cr);
  inked(cr, skin, L);
  // Beard round the jaw.
  cairo_new_path(cr);
  cairo_move_to(cr, -8, 0);
  cairo_curve_to(cr, -7, 6, -2, 13, 3, 13);
  cairo_curve_to(cr, 8, 13, 11, 7, 10.8, 2);
  cairo_curve_to(cr, 8, 4.5, 6, 4, 4, 5);
  cairo_curve_to(cr, 1, 4, -3, 3, -8, 0);
  cairo_close_path(cr);
  inked(cr, grey, L);
  cairo_new_path(cr);
  // The ear is drawn after the beard so that it lies on top of the beard's upper corner.
  ellipse(cr, -7.9, 0.0, 1.9, 2.6);
  inked(cr, skin, L * 0.8);
  set(cr, LINE);
  // Each pass sets LINE again at its end. Without that, the grey used for the first eyebrow would
  // also colour the second eye.
  for (double ex : {1.8, 7.6}) {
    cairo_new_path(cr);
    cairo_move_to(cr, ex - 1.4, -1.5);
    cairo_curve_to(cr, ex - 0.5, -2.6, ex + 0.5, -2.6, ex + 1.4, -1.5);  // smiling eyes
    cairo_set_line_width(cr, L * 0.8);
    cairo_stroke(cr);
    cairo_new_path(cr);
    cairo_move_to(cr, ex - 1.8, -4.4);
    cairo_line_to(cr, ex + 1.6, -4.8);
    set(cr, grey);
    cairo_set_line_width(cr, L * 1.2);
    cairo_stroke(cr);
    set(cr, LINE);
  }
  // Captain's cap with a brass badge.
  cairo_new_path(cr);
  cairo_move_to(cr, -9.5, -5);
  cairo_curve_to(cr, -10, -14, 8, -15, 11, -7);
  cairo_line_to(cr, -9.5, -5);
  cairo_close_path(cr);
  inked(cr, cap, L);
  poly(cr, {{2, -6.5}, {14, -7.5}, {13, -5.5}, {2, -4.8}});
  inked(cr, hex(0x111826), L * 0.7);
  cairo_new_path(cr);
  cairo_arc(cr, 4, -9.5, 1.3, 0, 2 * M_PI);
  inked(cr, hex(0xD4A93F), L * 0.5);
  cairo_restore(cr);
}

namespace {

// x, y is a point just above the sole: the shaft rises to y - 8, the sole lies at y + 1 and the
// toe points to +x. person passes the foot's y plus 6, so a foot at y = -7 in a pose puts its sole
// exactly on the ground line at 0.
void boot(cairo_t* cr, double x, double y, Rgb c, double L) {
  cairo_new_path(cr);
  cairo_move_to(cr, x - 6, y - 8);
  cairo_line_to(cr, x + 3, y - 8);
  cairo_curve_to(cr, x + 8, y - 5, x + 10, y - 2, x + 9, y + 1);
  cairo_line_to(cr, x - 6, y + 1);
  cairo_close_path(cr);
  inked(cr, c, L);
}

// The handle starts at x, y and runs along +x before the turn, so the caller gives the grip point.
// A negative angle raises the far end, since y grows downwards.
void wrench(cairo_t* cr, double x, double y, double angle, double L) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, angle);
  poly(cr, {{0, -1.6}, {17, -1.6}, {17, 1.6}, {0, 1.6}});
  inked(cr, hex(0xA9B4C2), L * 0.6);
  cairo_new_path(cr);
  // The arc leaves out 0.7 radians on either side of the handle's direction, and closing the path
  // joins the two ends with a straight edge across the tip.
  cairo_arc(cr, 19.5, 0, 4, 0.7, 2 * M_PI - 0.7);
  cairo_close_path(cr);
  inked(cr, hex(0xA9B4C2), L * 0.6);
  cairo_restore(cr);
}

// An opened parcel with a flower growing out of it.
void flower_parcel(cairo_t* cr, double x, double y, double L) {
  // The stem starts at y - 6, below the box's top edge at y - 8. The box is painted later and
  // hides the stem's foot, so the flower seems to grow out of it.
  tube(cr, {{x, y - 6}, {x + 1, y - 20}, {x - 1, y - 28}}, 1.6, hex(0x4E9A5B), L * 0.4);
  cairo_new_path(cr);
  ellipse(cr, x + 4, y - 17, 4, 2);
  inked(cr, hex(0x6DB36F), L * 0.4);
  for (int i = 0; i < 6; ++i) {
    // Six petals stand 60 degrees apart on a circle of 3.4, so neighbouring centres are also 3.4
    // apart. With a radius of 2.6 they overlap into a closed ring, and the yellow disc then covers
    // their inner ends.
    double a = i * M_PI / 3;
    cairo_new_path(cr);
    ellipse(cr, x - 1 + std::cos(a) * 3.4, y - 29 + std::sin(a) * 3.4, 2.6, 2.6);
    inked(cr, hex(0xF27C9B), L * 0.4);
  }
  cairo_new_path(cr);
  cairo_arc(cr, x - 1, y - 29, 2.2, 0, 2 * M_PI);
  inked(cr, hex(0xFFD54F), L * 0.4);
  poly(cr, {{x - 9, y - 8}, {x + 9, y - 8}, {x + 8, y + 6}, {x - 8, y + 6}});
  inked(cr, hex(0xC58B4F), L * 0.6);
  poly(cr, {{x - 9, y - 8}, {x - 14, y - 14}, {x - 4, y - 12}});
  inked(cr, hex(0xD9A468), L * 0.5);
  poly(cr, {{x + 9, y - 8}, {x + 14, y - 14}, {x + 4, y - 12}});
  inked(cr, hex(0xD9A468), L * 0.5);
}

}  // namespace

// Draws in a space about 100 units high with the origin between the feet and negative y going up,
// facing right. Poses are written in those units, so one pose fits any height above zero. The
// drawing order gives the depth: back leg, front leg, back arm, jacket, front arm, hands and head.
void person(cairo_t* cr, double x, double feet_y, double height, bool left, const Pose& pose, bool keeper) {
  Rgb jacket = hex(0x2F8582), jacket_dark = hex(0x23615F), pants = hex(0x3B4A6B), pants_dark = hex(0x2D3953);
  Rgb shirt = hex(0xF3E7D2), boots = hex(0x5A3A28), scarf = hex(0xD8453A), skin = hex(0xF6CBA8);
  if (keeper) {
    jacket = hex(0x2C3E63), jacket_dark = hex(0x21304D), pants = hex(0x4A4A55), pants_dark = hex(0x3A3A44);
    shirt = hex(0xE8E2D6), boots = hex(0x2B2B30), scarf = hex(0xE6B84A);
  }
  double k = height / 100.0;
  // Outlines keep a width of 2.2 in the caller's units for small figures and grow with larger
  // ones. At height 100 that is 2.2 units; at height 190 the floor of 1.6 applies and gives about
  // 3.04.
  double L = std::max(1.6, 2.2 / k);
  cairo_save(cr);
  cairo_translate(cr, x, feet_y);
  // Facing left is a mirror image from a negative x scale, so poses and heads need no left-hand
  // versions.
  cairo_scale(cr, left ? -k : k, k);
  auto P = [](Pt p) { return std::pair{p.x, p.y}; };
  // Legs first (the back one darker), then the body, turned about the hips by the lean.
  tube(cr, {{-4, -42}, P(pose.back_knee), P(pose.back_foot)}, 9.5, pants_dark, L);
  boot(cr, pose.back_foot.x, pose.back_foot.y + 6, mix(boots, hex(0), 0.2), L);
  tube(cr, {{5, -42}, P(pose.front_knee), P(pose.front_foot)}, 10, pants, L);
  boot(cr, pose.front_foot.x + 1, pose.front_foot.y + 6, boots, L);
  // The pivot is moved to the origin, turned and moved back, so the hips at (0, -42) stay in
  // place. The legs are already drawn and do not lean, but arm points turn with the body: in
  // pose_running the front hand (30, -76) ends near (36.7, -68.6).
  cairo_translate(cr, 0, -42);
  cairo_rotate(cr, pose.lean);
  cairo_translate(cr, 0, 42);
  if (!keeper) {
    // Scarf end flying out behind.
    cairo_new_path(cr);
    cairo_move_to(cr, -6, -75);
    cairo_curve_to(cr, -16, -76, -24, -70, -32, -73);
    cairo_curve_to(cr, -28, -68, -30, -64, -36, -63);
    cairo_curve_to(cr, -24, -60, -14, -66, -5, -70);
    cairo_close_path(cr);
    inked(cr, scarf, L);
  }
  tube(cr, {{-9, -71}, P(pose.back_elbow), P(pose.back_hand)}, 7, jacket_dark, L);
  // Jacket, open over the shirt, with a belt.
  cairo_new_path(cr);
  cairo_move_to(cr, -11, -76);
  cairo_curve_to(cr, -4, -78, 6, -78, 12, -75);
  cairo_curve_to(cr, 14, -62, 13, -50, 14, -40);
  cairo_line_to(cr, -12, -40);
  cairo_curve_to(cr, -12, -52, -14, -64, -11, -76);
  cairo_close_path(cr);
  inked(cr, jacket, L);
  poly(cr, {{1, -75}, {8, -75}, {7, -41}, {3, -41}});
  set(cr, shirt);
  cairo_fill(cr);
  cairo_new_path(cr);
  // The long sides are stroked as two separate lines, so no outline crosses the shirt at the neck
  // or the belt.
  cairo_move_to(cr, 1, -75);
  cairo_line_to(cr, 3, -41);
  cairo_move_to(cr, 8, -75);
  cairo_line_to(cr, 7, -41);
  set(cr, LINE);
  cairo_set_line_width(cr, L * 0.8);
  cairo_stroke(cr);
  poly(cr, {{-12, -45}, {14, -45}, {14, -41}, {-12, -41}});
  inked(cr, hex(0x4A3426), L * 0.7);
  poly(cr, {{3, -45.5}, {7, -45.5}, {7, -40.5}, {3, -40.5}});
  inked(cr, hex(0xD4A93F), L * 0.5);
  tube(cr, {{1, -79}, {1, -75}}, 5, skin, L * 0.7);
  cairo_new_path(cr);
  ellipse(cr, 1, -74.5, 9, 3.6);
  inked(cr, scarf, L);
  // The parcel goes in before the front sleeve and the hands, which makes it look held. In
  // pose_holding its box covers x 11 to 29 and y -62 to -48, and both hands, at (24, -52) and (16,
  // -50), land on it.
  if (pose.prop == Prop::Parcel) flower_parcel(cr, pose.front_hand.x - 4, pose.front_hand.y - 2, L);
  tube(cr, {{9, -72}, P(pose.front_elbow), P(pose.front_hand)}, 7.5, jacket, L);
  // The wrench lies over the sleeve but under the hand circle drawn next, so the fist closes round
  // the start of the handle.
  if (pose.prop == Prop::Wrench) wrench(cr, pose.front_hand.x + 1, pose.front_hand.y, -0.5, L);
  for (Pt h : {pose.front_hand, pose.back_hand}) {
    // The back hand is recognised by its coordinates and left out when it lies left of x = -8.
    // pose_running has it at -22 and gets one hand circle; pose_holding has it at 16 and gets two.
    if (h.x == pose.back_hand.x && h.y == pose.back_hand.y && pose.back_hand.x < -8) continue;  // on the hip
    cairo_new_path(cr);
    cairo_arc(cr, h.x, h.y, 3.4, 0, 2 * M_PI);
    inked(cr, skin, L * 0.7);
  }
  // The head, in a frame of its own so its strokes stay in proportion.
  cairo_translate(cr, 1, -89);
  cairo_scale(cr, 1, 1);
  if (keeper)
    keeper_head(cr, 0, 0, 10.5);
  else
    mira_head(cr, 0, 0, 10.5, pose.goggles_down, pose.grin);
  cairo_restore(cr);
}

// The stance is whatever the default member values of Pose describe. The other poses start from
// those values too, so changing a default also alters them wherever they do not set that member.
Pose pose_standing() {
  return {};
}

Pose pose_running() {
  Pose p;
  p.lean = 0.22;
  p.back_knee = {-12, -26};
  p.back_foot = {-26, -16};
  p.front_knee = {16, -30};
  p.front_foot = {14, -8};
  p.back_elbow = {-18, -62};
  p.back_hand = {-22, -50};
  p.front_elbow = {18, -66};
  p.front_hand = {30, -76};
  p.prop = Prop::None;
  p.grin = true;
  return p;
}

// Both feet are off the ground: adding 7 for the boot puts the soles at -11 and -13, while the
// front hand goes up above the head.
Pose pose_leaping() {
  Pose p;
  p.lean = 0.12;
  p.back_knee = {-10, -26};
  p.back_foot = {-24, -20};
  p.front_knee = {16, -34};
  p.front_foot = {10, -18};
  p.back_elbow = {-18, -64};
  p.back_hand = {-26, -58};
  p.front_elbow = {16, -86};
  p.front_hand = {24, -102};
  p.prop = Prop::None;
  p.grin = true;
  return p;
}

// Changes just the arms and the prop; legs, lean and face keep their defaults, so this is the
// standing figure with a parcel.
Pose pose_holding() {
  Pose p;
  p.back_elbow = {-4, -54};
  p.back_hand = {16, -50};
  p.front_elbow = {16, -56};
  p.front_hand = {24, -52};
  p.prop = Prop::Parcel;
  return p;
}

void mira_standing(cairo_t* cr, double x, double feet_y, double height, bool left) {
  person(cr, x, feet_y, height, left, pose_standing(), false);
}

}  // namespace vxgen
