// The two double-page harbor scenes of "The Last Delivery". Each half is one page, so the
// balloons of the sample book land on open sky and point at the characters below them.
#include <cmath>
#include <vector>

#include "tools/assetgen/harbor_props.h"
#include "tools/assetgen/scenes.h"

namespace vxgen {
namespace {

// Both scenes place things in absolute canvas units, so a change of size means moving the hand-set
// coordinates as well.
constexpr double W = HARBOR_W, H = HARBOR_H;

// Stops are fractions of the height down to the horizon: 0.38 with a horizon of 640 lies at 243.
// The fill runs one unit further so no gap shows where the water begins.
void sky(cairo_t* cr, double horizon, std::initializer_list<std::pair<double, uint32_t>> stops) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, horizon);
  for (auto [at, c] : stops) add_stop(g, at, hex(c));
  cairo_set_source(cr, g);
  cairo_rectangle(cr, 0, 0, W, horizon + 1);
  cairo_fill(cr);
  cairo_pattern_destroy(g);
}

// Lays the stone face, its joints, the coping and the railing in that order, so the coping covers
// the upper edge of the face.
void seawall(cairo_t* cr, double x0, double x1, double top, double bottom, Rgb stone) {
  cairo_new_path(cr);
  cairo_rectangle(cr, x0, top, x1 - x0, bottom - top);
  fill_ink(cr, stone, LINE, 3);
  set(cr, mix(stone, hex(0x000000), 0.25));
  cairo_set_line_width(cr, 1.5);
  int row = 0;
  // Each pass draws the joint under a course and the upright joints within it, with odd courses
  // shifted by 22, half a stone. From 700 to 770 the joints fall at 716, 732, 748 and 764, and the
  // last 6 units stay plain.
  for (double y = top + 16; y < bottom; y += 16, ++row) {
    cairo_move_to(cr, x0, y);
    cairo_line_to(cr, x1, y);
    for (double x = x0 + (row % 2 ? 22 : 0); x < x1; x += 44) {
      cairo_move_to(cr, x, y - 16);
      cairo_line_to(cr, x, y);
    }
  }
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, x0 - 4, top - 8, x1 - x0 + 8, 10);
  fill_ink(cr, mix(stone, hex(0xFFFFFF), 0.3), LINE, 2.5);
  // Railing along the promenade.
  set(cr, LINE);
  cairo_set_line_width(cr, 2.5);
  cairo_move_to(cr, x0, top - 34);
  // The rail stops 40 short of the end to leave room for the dark block: for x1 = 1190 it ends at
  // 1150 and the block spans 1164 to 1182.
  cairo_line_to(cr, x1 - 40, top - 34);
  for (double x = x0 + 10; x < x1 - 30; x += 36) {
    cairo_move_to(cr, x, top - 34);
    cairo_line_to(cr, x, top - 8);
  }
  cairo_stroke(cr);
  cairo_new_path(cr);
  rounded_rect(cr, x1 - 26, top - 24, 18, 18, 6);
  fill_ink(cr, hex(0x2B2B33), LINE, 2);
}

// Works from the sky towards the viewer, and each later layer relies on covering the rough edges
// of the earlier ones. The water has to come after the sun's glow, which spills below the horizon.
void sunset_chase(cairo_t* cr) {
  // A fixed seed, so the scene comes out the same on each run. Adding a random draw anywhere
  // changes everything random after it.
  Rng rng(101);
  const double horizon = 640;
  sky(cr, horizon, {{0, 0x3F4C8F}, {0.38, 0xB4678F}, {0.72, 0xF39A72}, {1.0, 0xFFD98C}});
  glow(cr, 940, 612, 520, hex(0xFFE6A6), 0.7);
  cairo_save(cr);
  // The sun's disc reaches down to 684, so the clip at 640 makes it sink into the sea.
  cairo_rectangle(cr, 0, 0, W, horizon);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 940, 622, 62, 0, 2 * M_PI);
  set(cr, hex(0xFFF1C2));
  cairo_fill(cr);
  cairo_restore(cr);
  streak_cloud(cr, 300, 170, 420, 36, hex(0xF7B8A6), hex(0x9C6A9A));
  streak_cloud(cr, 1030, 130, 480, 40, hex(0xF9C3A8), hex(0xA06C98));
  streak_cloud(cr, 760, 300, 300, 26, hex(0xFFD0A8), hex(0xC07F95));
  streak_cloud(cr, 1260, 390, 280, 22, hex(0xFFD9A8), hex(0xD08E8E));
  streak_cloud(cr, 140, 430, 220, 18, hex(0xFFD3A6), hex(0xC98C98));
  birds(cr, 820, 240, 60, 5, hex(0x4A3557, 0.7), rng);
  // Far headland with a small light on its tip.
  cairo_new_path(cr);
  cairo_move_to(cr, 1110, horizon + 1);
  cairo_curve_to(cr, 1200, 600, 1320, 560, W, 555);
  cairo_line_to(cr, W, horizon + 1);
  cairo_close_path(cr);
  set(cr, hex(0x7A5278));
  cairo_fill(cr);
  lighthouse(cr, 1392, 566, 520, 16, false);

  water(cr, 0, W, horizon, H, hex(0xF5AE80), hex(0x3A558A), hex(0xFFE2B8, 0.55), rng);
  // Centred on the same x as the sun, so the reflection lies straight below it.
  glints(cr, 940, horizon, H, 90, hex(0xFFE9A8, 0.95), rng);

  // The hill town on the left page, rows from the back, with the tram street between them,
  // down to a stone embankment at the water.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 230);
  cairo_curve_to(cr, 260, 300, 520, 480, 790, 700);
  cairo_line_to(cr, 720, H);
  cairo_line_to(cr, 0, H);
  cairo_close_path(cr);
  set(cr, hex(0x8C5E78));
  cairo_fill(cr);
  houses(cr, -20, 290, 560, 560, 60, 100, rng, 0.15);
  houses(cr, -30, 410, 640, 690, 50, 90, rng, 0.15);
  // Street: tram rails and the overhead wire.
  double sx0 = 0, sy0 = 440, sx1 = 790, sy1 = 812, sw = 62;
  double slope = std::atan2(sy1 - sy0, sx1 - sx0);
  // Upper edge of the street at x. At x = 300 it is about 581 and the street reaches 62 further
  // down, so a runner with feet 24 lower stands on the paving at about 605.
  auto street_y = [&](double x) { return sy0 + (x - sx0) * std::tan(slope); };
  cairo_new_path(cr);
  cairo_move_to(cr, sx0, sy0);
  cairo_line_to(cr, sx1, sy1);
  cairo_line_to(cr, sx1, sy1 + sw);
  cairo_line_to(cr, sx0, sy0 + sw);
  cairo_close_path(cr);
  fill_ink(cr, hex(0xC2A58F), LINE, 2.5);
  set(cr, hex(0x7A6A62));
  cairo_set_line_width(cr, 2);
  for (double off : {22.0, 40.0}) {
    cairo_move_to(cr, sx0, sy0 + off);
    cairo_line_to(cr, sx1, sy1 + off);
  }
  cairo_stroke(cr);
  set(cr, hex(0x2A2A30));
  cairo_set_line_width(cr, 1.5);
  cairo_move_to(cr, sx0, sy0 - 90);
  cairo_line_to(cr, sx1, sy1 - 90);
  cairo_stroke(cr);
  // Turned by the street's slope so the car runs parallel to the rails, which lie 22 and 40 below
  // the upper edge; its floor is set at 36.
  tram(cr, 100, street_y(100) + 36, 170, slope, false);
  tram(cr, 560, street_y(560) + 36, 150, slope, false);
  // Mira running down the street after the drone.
  person(cr, 300, street_y(300) + 24, 165, false, pose_running());
  // The nearer rows come after the street and its figures, from back to front, so each may overlap
  // what stands behind it.
  houses(cr, -30, 600, 690, 930, 40, 80, rng, 0.18);
  houses(cr, -30, 700, 680, 1030, 70, 120, rng, 0.2);
  houses(cr, -30, 900, 640, 1160, 80, 130, rng, 0.25);
  cairo_new_path(cr);
  cairo_move_to(cr, 760, 690);
  cairo_line_to(cr, 812, 700);
  // Ends 4 below the canvas, which keeps the bottom outline out of sight.
  cairo_line_to(cr, 744, H + 4);
  cairo_line_to(cr, 690, H + 4);
  cairo_close_path(cr);
  fill_ink(cr, hex(0xB8A79A), LINE, 3);
  set(cr, hex(0x8F8074));
  cairo_set_line_width(cr, 1.5);
  for (double y = 716; y < H; y += 18) {
    // t runs from 0 at y = 690 to 1 at the bottom edge, and moves both ends of a joint left along
    // the slanted sides of the embankment.
    double t = (y - 690) / (H - 690);
    cairo_move_to(cr, 760 - 70 * t, y);
    cairo_line_to(cr, 812 - 68 * t, y);
  }
  cairo_stroke(cr);
  drone(cr, 612, 420, 0.75, 0.22);

  // Right page: the seawall she leaps from, the moored boats and a pier.
  boat(cr, 1180, 662, 60, true, {BoatKind::Sail, hex(0xC8413B), hex(0xF4F1E8), hex(0xF4F1E8), false});
  seawall(cr, 800, 1190, 700, 770, hex(0xB8A79A));
  boat(cr, 930, 940, 280, false, {BoatKind::Fishing, hex(0x2F6690), hex(0xF4F1E8), hex(0xF4F1E8), false});
  boat(cr, 1370, 900, 190, true, {BoatKind::Sail, hex(0xF4F1E8), hex(0x2F6690), hex(0xF4F1E8), false});
  // The colours can stay empty: a rowing boat gets fixed wood colours and has no cabin.
  boat(cr, 1160, 1030, 150, false, {BoatKind::Row, {}, {}, {}, false});
  // Runs 10 past the right edge so that the pier seems to continue beyond the page.
  pier(cr, 1250, W + 10, 800, 16, hex(0x9A6A45), 2, false);
  Pose leap = pose_leaping();
  person(cr, 1262, 582, 140, false, leap);
  drone(cr, 1322, 428, 0.5, -0.15);
}

// Cuts the crescent out of two overlapping circles by clipping, with the halo laid down first.
void moon(cairo_t* cr, double x, double y, double r) {
  glow(cr, x, y, r * 4, hex(0xFFF1C9), 0.35);
  cairo_save(cr);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + r * 0.45, y - r * 0.2, r * 0.85, 0, 2 * M_PI);
  // Even-odd keeps the areas covered by exactly one circle: the crescent, plus a sliver of the
  // second circle outside the moon. Filling only the moon's own disc below leaves that sliver
  // unpainted. The restore also brings back the former fill rule.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  cairo_new_path(cr);
  cairo_arc(cr, x, y, r, 0, 2 * M_PI);
  set(cr, hex(0xFFF1C9));
  cairo_fill(cr);
  cairo_restore(cr);
}

// Sets three rows of boulders, each 60 lower and darker than the one behind, so the front row
// overlaps the others. Boulders are 100 to 170 wide at steps of 70 to 120, so neighbours mostly
// overlap.
void rocks(cairo_t* cr, double x0, double x1, double top, Rng& rng) {
  for (int layer = 0; layer < 3; ++layer) {
    for (double x = x0 + rng.uniform(-30, 0); x < x1; x += rng.uniform(70, 120)) {
      double w = rng.uniform(100, 170), h = rng.uniform(55, 95), y = top + layer * 60 + rng.uniform(-10, 10);
      // A boulder: a flat-bottomed polygon with a lit facet on its top left.
      std::vector<Pt> pts = {{x, y + h}};
      int n = 5;
      for (int i = 0; i <= n; ++i) {
        // Runs from pi to 2 pi, the upper half circle since y points down, while k roughens the
        // radius. With the two base corners this makes eight points.
        double a = M_PI + i * M_PI / n;
        double k = rng.uniform(0.8, 1.0);
        pts.push_back({x + w / 2 + std::cos(a) * w / 2 * k, y + h + std::sin(a) * h * k});
      }
      pts.push_back({x + w, y + h});
      cairo_new_path(cr);
      for (Pt p : pts) cairo_line_to(cr, p.x, p.y);
      cairo_close_path(cr);
      fill_ink(cr, mix(hex(0x43456A), hex(0x24253F), layer * 0.4), LINE, 2.5);
      cairo_new_path(cr);
      // The facet uses points 1 to 3, the left end of the arc and the two above it. It depends on
      // the order of pts and on n, so change them together.
      cairo_move_to(cr, pts[1].x + 6, pts[1].y - 2);
      for (int i = 2; i <= 3; ++i) cairo_line_to(cr, pts[i].x + 3, pts[i].y + 4);
      cairo_line_to(cr, x + w * 0.35, y + h * 0.75);
      cairo_close_path(cr);
      set(cr, hex(0xB4607A, 0.35));
      cairo_fill(cr);
    }
  }
}

// Paints sky, shore and sea first, then the right page with the lighthouse, then the pier on the
// left page. It has its own seed, so changes to the sunset scene don't affect it.
void lighthouse_dusk(cairo_t* cr) {
  Rng rng(202);
  const double horizon = 660;
  sky(cr, horizon, {{0, 0x111A3F}, {0.45, 0x33306C}, {0.8, 0x9A5A82}, {1.0, 0xF09C76}});
  stars(cr, 0, W, 0, 460, 260, rng);
  moon(cr, 230, 150, 34);
  streak_cloud(cr, 520, 420, 420, 28, hex(0xB06A8E), hex(0x4A3A74));
  streak_cloud(cr, 180, 520, 300, 22, hex(0xD27E86), hex(0x6A4878));
  streak_cloud(cr, 900, 540, 360, 20, hex(0xE28C80), hex(0x7A4C7C));
  // Far town on the left shore, lights coming on.
  cairo_new_path(cr);
  cairo_move_to(cr, 0, 590);
  cairo_curve_to(cr, 160, 575, 320, 610, 520, 640);
  cairo_line_to(cr, 640, horizon + 1);
  cairo_line_to(cr, 0, horizon + 1);
  cairo_close_path(cr);
  set(cr, hex(0x2B2A55));
  cairo_fill(cr);
  for (int i = 0; i < 60; ++i) {
    // Lights follow the falling shoreline, by 28 units at x = 560. Some land below the horizon and
    // vanish under the water painted next.
    double x = rng.uniform(0, 560), y = rng.uniform(600, 655) + x * 0.05;
    set(cr, hex(0xFFD27A, rng.uniform(0.5, 1)));
    cairo_new_path(cr);
    cairo_rectangle(cr, x, y, 2.5, 2.5);
    cairo_fill(cr);
  }
  water(cr, 0, W, horizon, H, hex(0x7A5C8E), hex(0x131B3A), hex(0xF0A47A, 0.35), rng);
  glints(cr, 1150, horizon, H, 70, hex(0xFFE3A0, 0.55), rng);

  // Right page: the lighthouse on its rocks, the beam sweeping out over the sea.
  rocks(cr, 960, W + 40, 700, rng);
  const double lx = 1150, top = 150, width = 170;
  // The beams start near the middle of the lantern room, at y = 213, and are drawn before the
  // tower so that the room covers their origin. This one ends near x = -94, beyond the left edge.
  beam(cr, lx, top + width * 0.37, M_PI + 0.1, 1250, 0.065, hex(0xFFF0B0));
  beam(cr, lx, top + width * 0.37, -0.35, 500, 0.06, hex(0xFFF0B0));
  lighthouse(cr, lx, 770, top, width, true);
  // Top of the gallery deck, 260.5 here. It repeats the sums made inside lighthouse(), so a change
  // of proportions there must be made here too or the figures will float or sink.
  double ledge = top + width * 0.55 + width * 0.18 - width * 0.08;
  Pose still = pose_standing();
  still.prop = Prop::None;
  person(cr, 1096, ledge, 72, false, still);
  Pose wave = pose_standing();
  wave.prop = Prop::None;
  wave.back_hand = {-12, -46};
  person(cr, 1206, ledge, 78, true, wave, true);
  drone(cr, 1152, ledge - 26, 0.38, 0.0);
  set_face(cr, Face::Bangers, 20);
  centered_text(cr, "z", 1170, ledge - 34, hex(0xFFFFFF, 0.95), LINE, 2);
  set_face(cr, Face::Bangers, 14);
  centered_text(cr, "z", 1182, ledge - 52, hex(0xFFFFFF, 0.8), LINE, 1.5);

  // Left page: the lamp-lit pier, moored boats and Mira with the parcel.
  boat(cr, 1000, 690, 90, true, {BoatKind::Fishing, hex(0x2F4A6E), hex(0xE8E2D6), hex(0xE8E2D6), true});
  pier(cr, -10, 760, 800, 22, hex(0x6E4A36), 3, true);
  // Comes after the pier because its mast rises to about 730, in front of the deck at 800.
  boat(cr, 260, 925, 250, false, {BoatKind::Fishing, hex(0x8E2F3A), hex(0xF1E7D6), hex(0xF1E7D6), true});
  boat(cr, 820, 980, 200, true, {BoatKind::Sail, hex(0xE8E2D6), hex(0x2F4A6E), hex(0xE8E2D6), true});
  // Stands 4 units below the deck's upper edge, on the planks, and close to the third lamp at
  // about x = 632.
  person(cr, 622, 804, 150, false, pose_holding());
}

}  // namespace

// Draws on a fresh canvas and returns it encoded. 0 selects the sunset and any other value the
// dusk scene. Sky and water together cover the whole canvas, so no background is painted first.
Bytes harbor_spread(int which) {
  Canvas c(HARBOR_W, HARBOR_H);
  if (which == 0)
    sunset_chase(c.cr);
  else
    lighthouse_dusk(c.cr);
  return encode_webp(c.surface, 88);
}

}  // namespace vxgen
