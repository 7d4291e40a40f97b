// The sample page behind "Rooftop Test": an inventor on her workshop roof, her flying machine,
// take-off and the flight over the city, in four panels that match the fixed sample grid
// (768 x 1152 page units drawn at 4/3 pixels per unit).
#include <cmath>

#include "tools/assetgen/figures.h"
#include "tools/assetgen/scenes.h"

namespace vxgen {
namespace {

// The canvas of 1024 x 1536 pixels is the 768 x 1152 page times this factor, so panels written in
// page units land on whole-page proportions.
constexpr double K = 4.0 / 3.0;  // pixels per page unit

struct Panel {
  double x, y, w, h;
};

// The order must match the draw table in sample_comic_page, which pairs them by index. In pixels
// the first panel runs from about (34.7, 37.3) to (989.3, 565.3). Much of the scenery below is
// placed with absolute pixel numbers, so moving a panel here shifts its sky and edges but not its
// figures.
constexpr Panel PANELS[4] = {{26 * K, 28 * K, 716 * K, 396 * K},
                             {26 * K, 442 * K, 348 * K, 286 * K},
                             {392 * K, 442 * K, 350 * K, 286 * K},
                             {26 * K, 746 * K, 716 * K, 378 * K}};

// The gradient runs from the panel's top to the horizon, while the rectangle fills the whole
// panel; what lies below the horizon is left for later shapes to cover.
void sky(cairo_t* cr, const Panel& p, double horizon, Rgb top, Rgb low) {
  vertical_gradient(cr, p.y, horizon, top, low);
  cairo_rectangle(cr, p.x, p.y, p.w, p.h);
  cairo_fill(cr);
}

// cairo_paint covers the whole clip area, not just the circle. The last stop is fully transparent
// and a gradient continues with its last colour beyond the radius, so the rest of the panel stays
// as it was. The pattern can be destroyed at once because the context holds its own reference.
void sun_glow(cairo_t* cr, double x, double y, double r, Rgb c) {
  cairo_pattern_t* g = cairo_pattern_create_radial(x, y, 0, x, y, r);
  add_stop(g, 0, with_alpha(c, 0.85));
  add_stop(g, 0.25, with_alpha(c, 0.35));
  add_stop(g, 1, with_alpha(c, 0));
  cairo_set_source(cr, g);
  cairo_paint(cr);
  cairo_pattern_destroy(g);
}

// The text size follows the box height, 28.5 pixels for a height of 46, but not the width, so a
// longer text needs a wider box.
void caption_box(cairo_t* cr, double x, double y, double w, double h, const char* text) {
  cairo_rectangle(cr, x, y, w, h);
  fill_ink(cr, hex(0xFFF1B7), LINE, 3);
  set_face(cr, Face::Bebas, h * 0.62);
  centered_text(cr, text, x + w / 2, y + h / 2, hex(0x17263C));
}

// All measures derive from x, base, w and h. With base 420 and h 230 the roof tip is at 190, and
// the tank reaches from 231.4 to 351, with the legs below it. Legs come first and the roof last,
// so that the tank hides the tops of the legs and the roof covers the tank's upper edge.
void water_tower(cairo_t* cr, double x, double base, double w, double h) {
  const Rgb wood = hex(0x9A6A45), wood_dark = hex(0x74492E), steel = hex(0x4A4F5C);
  double top = base - h, tank_top = top + h * 0.18, tank_bottom = base - h * 0.3;
  cairo_set_line_width(cr, 4);
  set(cr, steel);
  for (double lx : {x + w * 0.12, x + w * 0.5, x + w * 0.88}) {
    cairo_move_to(cr, lx, tank_bottom);
    // Each foot moves away from the middle by 15 percent of its leg's distance from it. For w =
    // 120 the outer legs spread by about 6.8 pixels and the middle leg stays upright.
    cairo_line_to(cr, lx + (lx - x - w / 2) * 0.15, base);
  }
  cairo_move_to(cr, x + w * 0.1, tank_bottom + (base - tank_bottom) * 0.5);
  cairo_line_to(cr, x + w * 0.9, tank_bottom + (base - tank_bottom) * 0.5);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x, tank_top);
  cairo_line_to(cr, x + w, tank_top);
  cairo_curve_to(cr, x + w * 1.03, tank_top + (tank_bottom - tank_top) * 0.5, x + w * 1.02, tank_bottom, x + w, tank_bottom);
  cairo_line_to(cr, x, tank_bottom);
  cairo_curve_to(cr, x - w * 0.02, tank_bottom, x - w * 0.03, tank_top + (tank_bottom - tank_top) * 0.5, x, tank_top);
  cairo_close_path(cr);
  // A sideways gradient with its lightest point at 35 percent makes the flat outline look round.
  // The fill keeps the path so the same shape can be outlined afterwards.
  cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + w, 0);
  add_stop(g, 0, wood);
  add_stop(g, 0.35, mix(wood, hex(0xF4C48A), 0.35));
  add_stop(g, 1, wood_dark);
  cairo_set_source(cr, g);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  set(cr, LINE);
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  set(cr, with_alpha(wood_dark, 0.6));
  cairo_set_line_width(cr, 1.5);
  for (double sx = x + w / 9; sx < x + w; sx += w / 9) {
    cairo_move_to(cr, sx, tank_top);
    cairo_line_to(cr, sx, tank_bottom);
  }
  cairo_stroke(cr);
  set(cr, steel);
  cairo_set_line_width(cr, 3.5);
  for (double t : {0.25, 0.6, 0.9}) {
    double hy = tank_top + (tank_bottom - tank_top) * t;
    cairo_move_to(cr, x - 2, hy);
    cairo_line_to(cr, x + w + 2, hy);
  }
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, x - w * 0.06, tank_top);
  cairo_line_to(cr, x + w / 2, top);
  cairo_line_to(cr, x + w * 1.06, tank_top);
  cairo_close_path(cr);
  fill_ink(cr, hex(0x5B3D2B), LINE, 3);
}

// The wire is a straight line plus a parabola that is zero at both ends and equals sag in the
// middle. From (150, 220) to (985, 250) with a sag of 70 the lowest part is near (567.5, 305).
void string_lights(cairo_t* cr, double x0, double y0, double x1, double y1, double sag, int bulbs) {
  auto at = [&](double t) {
    return std::pair{x0 + (x1 - x0) * t, y0 + (y1 - y0) * t + sag * 4 * t * (1 - t)};
  };
  set(cr, hex(0x2A2A30));
  cairo_set_line_width(cr, 2);
  cairo_new_path(cr);
  // The first cairo_line_to acts as a move because the path was just cleared; without
  // cairo_new_path the wire could start from an old point.
  for (int i = 0; i <= 40; ++i) {
    auto [x, y] = at(i / 40.0);
    cairo_line_to(cr, x, y);
  }
  cairo_stroke(cr);
  // The count is really the number of gaps: both ends stay free, so 14 gives 13 bulbs, and 1 or
  // less gives none. The glow is painted before its bulb so that it does not wash over it.
  for (int i = 1; i < bulbs; ++i) {
    auto [x, y] = at(static_cast<double>(i) / bulbs);
    sun_glow(cr, x, y + 9, 16, hex(0xFFD36B));
    cairo_new_path(cr);
    ellipse(cr, x, y + 8, 4.5, 6);
    fill_ink(cr, hex(0xFFE9A8), hex(0x2A2A30), 1.5);
  }
}

void panel_rooftop(cairo_t* cr, const Panel& p) {
  // One generator with a fixed seed is handed to the clouds, birds and skylines in turn, so the
  // picture does not depend on the time of the run. Adding or reordering a call that draws from it
  // can change the shapes after it.
  Rng rng(11);
  sky(cr, p, 430, hex(0x6DB9EC), hex(0xFCE6B9));
  sun_glow(cr, 160, 110, 420, hex(0xFFF3C4));
  cloud(cr, 330, 200, 330, 110, rng, hex(0xFFFFFF), hex(0xC9D9EA));
  cloud(cr, 40, 300, 230, 70, rng, hex(0xFFFDF6), hex(0xD7DCE6));
  cloud(cr, 640, 150, 300, 80, rng, hex(0xFFFFFF), hex(0xCAD8EA));
  birds(cr, 560, 110, 40, 4, hex(0x2E3A4E, 0.7), rng);
  // The paler row goes first as the distant one. Both rows end below y = 418, where the wall
  // starts, so the wall painted next hides their feet.
  skyline(cr, p.x, p.x + p.w, 432, {60, 170, 40, 110, hex(0xB3C5D9)}, rng);
  skyline(cr, p.x, p.x + p.w, 440, {30, 110, 30, 80, hex(0x8397B2), hex(0xFFE7A8), 0.12}, rng);

  // Parapet wall with brick courses and a pale coping.
  cairo_rectangle(cr, p.x, 418, p.w, 42);
  set(cr, hex(0xB9664A));
  cairo_fill(cr);
  set(cr, hex(0x9B4F38));
  cairo_set_line_width(cr, 1.5);
  for (int row = 0; row < 4; ++row) {
    double y = 428 + row * 9;
    cairo_move_to(cr, p.x, y);
    cairo_line_to(cr, p.x + p.w, y);
    // Odd rows start 14 pixels further right, half of the 28 pixel brick length, which staggers
    // the joints. Each joint runs up from its own course line, and the coping drawn afterwards
    // covers the top ones.
    for (double x = p.x + (row % 2) * 14; x < p.x + p.w; x += 28) {
      cairo_move_to(cr, x, y - 9);
      cairo_line_to(cr, x, y);
    }
  }
  cairo_stroke(cr);
  cairo_rectangle(cr, p.x, 412, p.w, 10);
  set(cr, hex(0xE4D2B5));
  cairo_fill(cr);

  // Roof deck in perspective towards the vanishing point of the page guides.
  vertical_gradient(cr, 460, p.y + p.h, hex(0xC9A27E), hex(0xB58863));
  cairo_rectangle(cr, p.x, 460, p.w, p.y + p.h - 460);
  cairo_fill(cr);
  set(cr, hex(0xA27552, 0.7));
  cairo_set_line_width(cr, 1.6);
  const double vx = 693, vy = 380;
  // Boards are evenly spaced at the panel's bottom and drawn in towards (693, 380), stopping at y
  // = 460. There t is about 0.43, so the board at 10 below ends near 398. The range goes far
  // beyond the panel because the lines converge: even the one from -900 reaches the far edge at
  // about 5, just left of the panel.
  for (double bx = -900; bx < 2000; bx += 70) {
    double t = (460 - vy) / (p.y + p.h - vy);
    cairo_move_to(cr, vx + (bx - vx) * t, 460);
    cairo_line_to(cr, bx, p.y + p.h);
  }
  // The step grows before it is added, so cross lines spread towards the viewer: 468, 479.6,
  // 496.4, 520.8 and 556.2, after which the next would pass the panel's bottom.
  for (double y = 468, step = 8; y < p.y + p.h; step *= 1.45, y += step) {
    cairo_move_to(cr, p.x, y);
    cairo_line_to(cr, p.x + p.w, y);
  }
  cairo_stroke(cr);

  water_tower(cr, 52, 420, 120, 230);
  string_lights(cr, 150, 220, 985, 250, 70, 14);

  // Workshop shed with its door open, on the right.
  cairo_rectangle(cr, 868, 300, 140, 190);
  fill_ink(cr, hex(0x6F8F7A), LINE, 3);
  set(cr, hex(0x5C7A66));
  cairo_set_line_width(cr, 2);
  for (double x = 882; x < 1000; x += 16) {
    cairo_move_to(cr, x, 300);
    cairo_line_to(cr, x, 490);
  }
  cairo_stroke(cr);
  cairo_move_to(cr, 856, 304);
  cairo_line_to(cr, 938, 268);
  cairo_line_to(cr, 1010, 300);
  cairo_close_path(cr);
  fill_ink(cr, hex(0x3C4A5C), LINE, 3);
  cairo_rectangle(cr, 890, 360, 70, 130);
  fill_ink(cr, hex(0x2B2A30), LINE, 3);
  cairo_rectangle(cr, 900, 372, 50, 40);
  set(cr, hex(0xFFCF6E, 0.5));
  cairo_fill(cr);

  // Crates and a toolbox beside the machine.
  cairo_rectangle(cr, 612, 470, 74, 62);
  fill_ink(cr, hex(0xC98F56), LINE, 3);
  cairo_move_to(cr, 612, 470);
  cairo_line_to(cr, 686, 532);
  cairo_move_to(cr, 686, 470);
  cairo_line_to(cr, 612, 532);
  set(cr, hex(0x8E5E33));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  cairo_rectangle(cr, 846, 512, 70, 36);
  fill_ink(cr, hex(0xD2412F), LINE, 3);
  cairo_rectangle(cr, 868, 502, 26, 10);
  fill_ink(cr, hex(0x3A3A40), LINE, 2.5);
  cairo_new_path(cr);
  ellipse(cr, 955, 545, 26, 12);
  fill_ink(cr, hex(0xB4623F), LINE, 3);
  for (int i = 0; i < 7; ++i) {
    // The leaves fan out around straight up, which is i = 3; the outermost ones lean 0.96 radians
    // to either side.
    double a = -M_PI / 2 + (i - 3) * 0.32;
    cairo_new_path(cr);
    ellipse(cr, 955 + std::cos(a) * 30, 530 + std::sin(a) * 30, 9, 15);
    fill_ink(cr, hex(i % 2 ? 0x4E9A5B : 0x6DB36F), LINE, 2);
  }

  flyer(cr, 246, 446, 0.8, -0.03, {});
  mira_standing(cr, 790, 556, 190, true);
  // The two spaces after the last escape are needed: a hex escape takes in all hex digits that
  // follow, so a 3 directly behind it would become part of the same character.
  caption_box(cr, 52, 54, 330, 46, "ROOFTOP WORKSHOP  \xE2\x80\x94  3 P.M.");
}

void panel_closeup(cairo_t* cr, const Panel& p) {
  Rng rng(23);
  sky(cr, p, p.y + p.h, hex(0x7FC4EE), hex(0xE9F5FC));
  focus_lines(cr, p.x, p.y, p.w, p.h, 250, 800, 150, hex(0xFFFFFF, 0.75), rng);
  // Shoulders: jacket collar and scarf.
  cairo_new_path(cr);
  // The outline starts and ends 10 pixels below the panel, so its bottom edge falls outside the
  // clip and no line shows there.
  cairo_move_to(cr, 60, p.y + p.h + 10);
  cairo_curve_to(cr, 80, 900, 150, 870, 250, 866);
  cairo_curve_to(cr, 350, 870, 420, 900, 440, p.y + p.h + 10);
  cairo_close_path(cr);
  fill_ink(cr, hex(0x2F8582), LINE, 4);
  cairo_new_path(cr);
  ellipse(cr, 250, 880, 110, 30);
  fill_ink(cr, hex(0xD8453A), LINE, 4);
  cairo_new_path(cr);
  cairo_move_to(cr, 150, 880);
  cairo_curve_to(cr, 90, 860, 60, 830, 30, 840);
  cairo_curve_to(cr, 50, 870, 90, 900, 150, 900);
  cairo_close_path(cr);
  fill_ink(cr, hex(0xD8453A), LINE, 4);
  // Drawn after the scarf so the chin, at about y = 871, overlaps it. With a radius of 92 the
  // outlines are 6.44 pixels wide, which suits the close view.
  mira_head(cr, 250, 770, 92, false, true);
  // The cockpit rim in front, with the throttle lever in her glove.
  cairo_new_path(cr);
  cairo_move_to(cr, p.x, 930);
  cairo_curve_to(cr, 200, 905, 350, 905, p.x + p.w, 925);
  cairo_line_to(cr, p.x + p.w, p.y + p.h);
  cairo_line_to(cr, p.x, p.y + p.h);
  cairo_close_path(cr);
  vertical_gradient(cr, 905, p.y + p.h, hex(0xF27059), hex(0xA8322B));
  cairo_fill_preserve(cr);
  set(cr, LINE);
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
  set(cr, with_alpha(LINE, 0.5));
  for (double x = 60; x < 490; x += 34) {
    // Starts each rivet as its own subpath. Otherwise a line would join every circle to the next,
    // and the fill would take in the area between that curved chain and its closing line. The sine
    // makes the row follow the rim, from about 932 at the first rivet to 917 in the middle.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x, 935 - std::sin((x - 35) / 464 * M_PI) * 18, 3, 0, 2 * M_PI);
  }
  cairo_fill(cr);
  // Sleeve, then the gloved fist round the brass lever.
  cairo_new_path(cr);
  cairo_move_to(cr, 505, 1000);
  cairo_curve_to(cr, 490, 930, 480, 900, 470, 872);
  cairo_line_to(cr, 430, 884);
  cairo_curve_to(cr, 440, 920, 450, 960, 455, 1000);
  cairo_close_path(cr);
  fill_ink(cr, hex(0x2F8582), LINE, 4);
  // The lever is stroked twice along the same line, 14 wide in LINE and then 8 wide in brass,
  // which leaves 3 pixels of outline on either side. cairo_stroke clears the path, so it has to be
  // built again.
  cairo_move_to(cr, 405, 935);
  cairo_line_to(cr, 432, 800);
  set(cr, LINE);
  cairo_set_line_width(cr, 14);
  cairo_stroke(cr);
  cairo_move_to(cr, 405, 935);
  cairo_line_to(cr, 432, 800);
  set(cr, hex(0xD4A93F));
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 433, 796, 13, 0, 2 * M_PI);
  fill_ink(cr, hex(0xD2412F), LINE, 3.5);
  cairo_new_path(cr);
  // The fist comes after the lever and hides the part it grips, leaving the red knob visible
  // above.
  rounded_rect(cr, 408, 826, 58, 52, 18);
  fill_ink(cr, hex(0x7B573A), LINE, 4);
  set(cr, hex(0x4E3522));
  cairo_set_line_width(cr, 3);
  for (double fy : {840.0, 853.0, 866.0}) {
    cairo_move_to(cr, 440, fy);
    cairo_line_to(cr, 464, fy - 2);
  }
  cairo_stroke(cr);
  cairo_new_path(cr);
  ellipse(cr, 418, 834, 16, 10);
  fill_ink(cr, hex(0x8A6444), LINE, 3.5);
  page_balloon(cr, 360, 655, 112, 48, 322, 725, "GAUGES...\nALL GREEN!", 22);
}

void panel_takeoff(cairo_t* cr, const Panel& p) {
  Rng rng(37);
  sky(cr, p, p.y + p.h, hex(0x5FB0E8), hex(0xFDE9C4));
  cloud(cr, 560, 700, 200, 60, rng, hex(0xFFFFFF), hex(0xCBD9EA));
  cloud(cr, 830, 900, 200, 60, rng, hex(0xFFFFFF), hex(0xD3DDEA));
  skyline(cr, p.x, p.x + p.w, p.y + p.h, {50, 150, 40, 90, hex(0x8FA3BD), hex(0xFFE7A8), 0.1}, rng);
  // Roof edge where the machine left, with a puff of dust.
  cairo_new_path(cr);
  cairo_move_to(cr, p.x, 900);
  cairo_line_to(cr, 700, 930);
  cairo_line_to(cr, 700, p.y + p.h);
  cairo_line_to(cr, p.x, p.y + p.h);
  cairo_close_path(cr);
  fill_ink(cr, hex(0xB9664A), LINE, 3);
  cairo_new_path(cr);
  cairo_move_to(cr, p.x, 892);
  cairo_line_to(cr, 704, 922);
  cairo_line_to(cr, 704, 934);
  cairo_line_to(cr, p.x, 904);
  cairo_close_path(cr);
  fill_ink(cr, hex(0xE4D2B5), LINE, 2.5);
  cloud(cr, 560, 930, 180, 70, rng, hex(0xF6EBDD), hex(0xD8C5AE));
  // Speed lines trailing behind the machine.
  cairo_save(cr);
  cairo_rectangle(cr, p.x, p.y, p.w, p.h);
  cairo_clip(cr);
  set(cr, hex(0xFFFFFF, 0.85));
  for (int i = 0; i < 26; ++i) {
    double off = rng.uniform(-90, 90), len = rng.uniform(120, 320), start = rng.uniform(60, 160);
    // start moves back along the flight direction and off moves across it. The angle of 0.35
    // matches the turn of -0.35 given to flyer below, so both must change together. With start =
    // 100 and off = 0 the line begins near (706, 734) and trails on down to the left.
    double ax = 800 - std::cos(0.35) * start - std::sin(0.35) * off, ay = 700 + std::sin(0.35) * start - std::cos(0.35) * off;
    cairo_move_to(cr, ax, ay);
    cairo_line_to(cr, ax - std::cos(0.35) * len, ay + std::sin(0.35) * len);
    cairo_set_line_width(cr, rng.uniform(1.5, 4));
    // Stroked inside the loop because each line has a width of its own; a single stroke at the end
    // would use one width for all.
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  flyer(cr, 810, 690, 0.62, -0.35, {true, true, 0.3});
}

void panel_flight(cairo_t* cr, const Panel& p) {
  Rng rng(41);
  sky(cr, p, 1420, hex(0x5AA9E6), hex(0xFFE3A6));
  sun_glow(cr, 300, 1330, 520, hex(0xFFF0C0));
  cloud(cr, 80, 1200, 380, 120, rng, hex(0xFFFDF4), hex(0xE9C9B5));
  cloud(cr, 640, 1360, 360, 110, rng, hex(0xFFFAF0), hex(0xE8C4B0));
  cloud(cr, 420, 1300, 220, 60, rng, hex(0xFFFFFF), hex(0xEBD3C4));
  skyline(cr, p.x, p.x + p.w, p.y + p.h, {40, 120, 30, 80, hex(0xA9A6C4)}, rng);
  skyline(cr, p.x, p.x + p.w, p.y + p.h, {20, 80, 24, 60, hex(0x7D7FA6), hex(0xFFE2A0), 0.18}, rng);
  // The flight path from the roof, dotted.
  cairo_save(cr);
  // Round caps add 2.5 pixels to both ends of a dash at this line width, so a dash of 2 shows as a
  // dot 7 long, with gaps of 11 instead of 16. The surrounding save and restore keep the dash
  // pattern away from the birds and the machine.
  double dash[] = {2, 16};
  cairo_set_dash(cr, dash, 2, 0);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, 5);
  set(cr, hex(0xFFFFFF, 0.9));
  cairo_move_to(cr, 120, 1470);
  cairo_curve_to(cr, 300, 1300, 520, 1420, 730, 1250);
  cairo_stroke(cr);
  cairo_restore(cr);
  birds(cr, 880, 1130, 50, 5, hex(0x3B3553, 0.75), rng);
  flyer(cr, 790, 1225, 0.36, -0.18, {true, true, 0.2});
}

}  // namespace

// Paints the paper, then the four panels, the borders and last the grain, which therefore lies
// over everything. Each panel is drawn inside its own clip, so the scene functions may run past
// their edges, and the restore lifts that clip before the next panel.
Bytes sample_comic_page() {
  Canvas c(SAMPLE_PAGE_W, SAMPLE_PAGE_H);
  cairo_t* cr = c.cr;
  set(cr, hex(0xF7F3E8));
  cairo_paint(cr);
  void (*draw[4])(cairo_t*, const Panel&) = {panel_rooftop, panel_closeup, panel_takeoff, panel_flight};
  for (int i = 0; i < 4; ++i) {
    const Panel& p = PANELS[i];
    cairo_save(cr);
    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
    cairo_clip(cr);
    draw[i](cr, p);
    cairo_restore(cr);
  }
  // Borders where the page's own panel borders will be drawn (3 units, #17263C).
  set(cr, hex(0x17263C));
  cairo_set_line_width(cr, 3 * K);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  for (const Panel& p : PANELS) {
    // The border is 4 pixels wide and centred on the panel edge, half inside and half outside. It
    // is drawn after the clips are gone, since a clip would cut off the outer half.
    cairo_rectangle(cr, p.x, p.y, p.w, p.h);
    cairo_stroke(cr);
  }
  Rng grain(5);
  add_grain(c.surface, grain, 3);
  return encode_png(c.surface, false);
}

}  // namespace vxgen
