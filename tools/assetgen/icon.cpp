// The window icon: a speech balloon holding a three-panel comic page, with a pen nib, on a
// navy tile with rounded corners (transparent outside the tile).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "tools/assetgen/paint.h"
#include "tools/assetgen/scenes.h"

namespace vxgen {

// Straight RGBA8 of a `side` x `side` copy of the picture, top row first.
static Bytes straight_rgba(cairo_surface_t* picture, int side) {
  // The full-size picture is scaled onto a smaller canvas and then read back pixel by pixel. The
  // scale has to be set before the source, because cairo fixes a source to the transform in force
  // when it is set.
  Canvas small(side, side);
  cairo_scale(small.cr, double(side) / ICON_SIZE, double(side) / ICON_SIZE);
  cairo_set_source_surface(small.cr, picture, 0, 0);
  // The filter belongs to the source pattern, so it can be chosen only after the source is set and
  // must be in place before the paint.
  cairo_pattern_set_filter(cairo_get_source(small.cr), CAIRO_FILTER_BEST);
  cairo_paint(small.cr);
  cairo_surface_flush(small.surface);
  const unsigned char* data = cairo_image_surface_get_data(small.surface);
  const int stride = cairo_image_surface_get_stride(small.surface);
  Bytes out(size_t(side) * side * 4);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Cairo keeps a pixel as a native-endian 32-bit word with alpha in the top byte; memcpy
      // reads it without alignment or aliasing trouble.
      uint32_t px;
      std::memcpy(&px, data + size_t(y) * stride + size_t(x) * 4, 4);
      const uint32_t a = px >> 24;
      auto channel = [&](int shift) {
        const uint32_t c = px >> shift & 0xFF;
        // Undoes premultiplication with rounding: alpha 128 and stored 64 give (64 * 255 + 64) /
        // 128 = 128. Alpha 0 yields 0 instead of a division by zero.
        return uint8_t(a ? std::min(255u, (c * 255 + a / 2) / a) : 0);
      };
      uint8_t* o = &out[(size_t(y) * side + x) * 4];
      o[0] = channel(16), o[1] = channel(8), o[2] = channel(0), o[3] = uint8_t(a);
    }
  return out;
}

// Paints back to front on one canvas: tile, dots, balloon, panels, nib. Later shapes hide the
// edges of earlier ones, so the order of the blocks matters. The finished surface is then encoded
// twice, as a PNG with alpha and as raw pixels of side ICON_RGBA_SIDE.
IconPictures app_icon() {
  const double S = ICON_SIZE, m = 56, r = 220;
  Canvas c(ICON_SIZE, ICON_SIZE);
  cairo_t* cr = c.cr;
  const Rgb navy = hex(0x17263C), coral = hex(0xFF6B57), yellow = hex(0xFFD166), teal = hex(0x2EC4B6);

  // Tile with a soft shadow and a diagonal gradient.
  soft_shadow(cr, c.w, c.h, 0, 14, 14, hex(0x000000, 0.35), [&](cairo_t* mc) {
    rounded_rect(mc, m, m, S - 2 * m, S - 2 * m, r);
    cairo_fill(mc);
  });
  rounded_rect(cr, m, m, S - 2 * m, S - 2 * m, r);
  cairo_pattern_t* g = cairo_pattern_create_linear(m, m, S - m, S - m);
  add_stop(g, 0, hex(0x33487A));
  add_stop(g, 1, hex(0x141F36));
  cairo_set_source(cr, g);
  // Keeps the tile path alive so that the clip below can reuse it for the dots.
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(g);
  cairo_save(cr);
  cairo_clip(cr);
  // Halftone dots fading in from the lower right corner.
  for (double y = m; y < S - m; y += 34)
    for (double x = m + (static_cast<int>(y / 34) % 2) * 17; x < S - m; x += 34) {
      // t runs from 0 at the upper left of the tile to 1 at the lower right. Dots start past 0.55,
      // and t = 0.8 gives a radius of 7.5. The limit of 13.5 stays under half the 34 pixel pitch,
      // so neighbours do not merge.
      double t = ((x - m) + (y - m)) / (2 * (S - 2 * m));
      double rad = std::max(0.0, (t - 0.55) * 30);
      if (rad <= 0.3) continue;
      // Starts a separate subpath, otherwise cairo would join this dot to the previous one with a
      // line.
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, rad, 0, 2 * M_PI);
    }
  set(cr, hex(0xFFFFFF, 0.07));
  cairo_fill(cr);
  cairo_restore(cr);

  // The balloon, tilted a little, with its tail to the lower left.
  auto place = [&](cairo_t* k) {
    // Moves the origin to the balloon's anchor, so that the shadow mask and the visible balloon
    // share the same local coordinates.
    cairo_translate(k, S * 0.49, S * 0.45);
    cairo_rotate(k, -0.08);
  };
  auto balloon = [&](cairo_t* k) {
    cairo_new_path(k);
    rounded_rect(k, -300, -225, 600, 430, 120);
    cairo_new_sub_path(k);
    cairo_move_to(k, -190, 150);
    cairo_curve_to(k, -210, 240, -250, 290, -300, 320);
    cairo_curve_to(k, -200, 310, -110, 260, -60, 180);
    cairo_close_path(k);
  };
  // Must run before cr itself is placed: the mask is already tilted, and painting it through a
  // tilted context would turn the shadow twice.
  soft_shadow(cr, c.w, c.h, 0, 18, 16, hex(0x000000, 0.4), [&](cairo_t* mc) {
    place(mc);
    balloon(mc);
    cairo_fill_preserve(mc);
    // Stroking as well as filling makes the shadow as wide as the balloon with its 44 pixel
    // outline, which reaches 22 past the path.
    cairo_set_line_width(mc, 44);
    cairo_stroke(mc);
  });
  cairo_save(cr);
  place(cr);
  balloon(cr);
  set(cr, navy);
  cairo_set_line_width(cr, 44);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
  // Body and tail are filled after the stroke, which hides the inner half of the outline and the
  // ink where the two shapes overlap, leaving one joined silhouette.
  rounded_rect(cr, -300, -225, 600, 430, 120);
  set(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, -190, 150);
  cairo_curve_to(cr, -210, 240, -250, 290, -300, 320);
  cairo_curve_to(cr, -200, 310, -110, 260, -60, 180);
  cairo_close_path(cr);
  cairo_fill(cr);
  // Three panels inside.
  struct P {
    // Balloon coordinates. The upper panels span -232 to 18 and 42 to 232, the lower one -232 to
    // 232, so their outer edges line up.
    double x, y, w, h;
    Rgb c;
  } panels[] = {{-232, -160, 250, 150, coral}, {42, -160, 190, 150, yellow}, {-232, 12, 464, 128, teal}};
  for (auto& p : panels) {
    rounded_rect(cr, p.x, p.y, p.w, p.h, 26);
    set(cr, p.c);
    cairo_fill_preserve(cr);
    set(cr, navy);
    cairo_set_line_width(cr, 14);
    cairo_stroke(cr);
  }
  // A spark in the first panel and a little wave in the wide one.
  cairo_new_path(cr);
  // The centre of the first panel: -232 + 250 / 2 and -160 + 150 / 2. Points alternate between
  // tips at distance a on the axes and inner corners at b on the diagonals.
  double sx = -107, sy = -85, a = 46, b = 12;
  cairo_move_to(cr, sx, sy - a);
  cairo_line_to(cr, sx + b, sy - b);
  cairo_line_to(cr, sx + a, sy);
  cairo_line_to(cr, sx + b, sy + b);
  cairo_line_to(cr, sx, sy + a);
  cairo_line_to(cr, sx - b, sy + b);
  cairo_line_to(cr, sx - a, sy);
  cairo_line_to(cr, sx - b, sy - b);
  cairo_close_path(cr);
  set(cr, hex(0xFFFFFF));
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 137, -85, 38, 0, 2 * M_PI);
  set(cr, hex(0xFFFFFF, 0.9));
  cairo_fill(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, -190, 92);
  // The offsets are relative to the start of each curve, so four arches of 100 run from x = -190
  // to 210, each rising 30 above y = 92.
  for (int i = 0; i < 4; ++i) cairo_rel_curve_to(cr, 45, -40, 55, -40, 100, 0);
  set(cr, hex(0xFFFFFF));
  cairo_set_line_width(cr, 16);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_stroke(cr);
  cairo_restore(cr);

  // Pen nib crossing the lower right corner of the balloon.
  cairo_save(cr);
  // The balloon's transform was dropped by the restore above; the nib gets its own, with the tip
  // at y = -170 turned towards the upper right.
  cairo_translate(cr, S * 0.7, S * 0.72);
  cairo_rotate(cr, 0.72);
  auto nib = [&](cairo_t* k) {
    cairo_new_path(k);
    cairo_move_to(k, 0, -170);
    cairo_curve_to(k, 70, -110, 80, -10, 62, 60);
    cairo_line_to(k, -62, 60);
    cairo_curve_to(k, -80, -10, -70, -110, 0, -170);
    cairo_close_path(k);
  };
  nib(cr);
  // Defined in nib coordinates, so the sheen runs across the nib and turns with it.
  cairo_pattern_t* gold = cairo_pattern_create_linear(-70, 0, 70, 0);
  add_stop(gold, 0, hex(0xF6C453));
  add_stop(gold, 0.5, hex(0xFFE39A));
  add_stop(gold, 1, hex(0xD99A2B));
  cairo_set_source(cr, gold);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(gold);
  set(cr, navy);
  cairo_set_line_width(cr, 22);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -165);
  cairo_line_to(cr, 0, -60);
  cairo_set_line_width(cr, 14);
  cairo_stroke(cr);
  cairo_new_path(cr);
  cairo_arc(cr, 0, -50, 18, 0, 2 * M_PI);
  set(cr, navy);
  cairo_fill(cr);
  cairo_new_path(cr);
  // Drawn last so that it covers the nib's lower edge at y = 60.
  rounded_rect(cr, -78, 60, 156, 120, 26);
  set(cr, coral);
  cairo_fill_preserve(cr);
  set(cr, navy);
  cairo_set_line_width(cr, 22);
  cairo_stroke(cr);
  cairo_restore(cr);
  cairo_surface_flush(c.surface);
  return {encode_png(c.surface, true), straight_rgba(c.surface, ICON_RGBA_SIDE)};
}

}  // namespace vxgen
