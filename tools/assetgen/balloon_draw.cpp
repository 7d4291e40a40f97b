// Drawing one balloon picture: layout of body and tail, shadow, outline, fill and finish.
#include <algorithm>
#include <cmath>

#include "tools/assetgen/balloon_shapes.h"

namespace vxgen {
namespace {

Rgb darker(Rgb c, double by) { return mix(c, hex(0x000000, c.a), by); }

Rgb accent_of(const BalloonSpec& s) { return s.accent.a > 0 ? s.accent : darker(s.fill, 0.18); }

// Room the shadow needs around the shape.
double shadow_room(const BalloonSpec& s) {
  switch (s.shadow) {
    case Shadow::None: return 0;
    case Shadow::Soft: return 18;
    // Has to cover the offset of 1.3 lines that draw_balloon gives the hard shadow: a line of 5
    // reserves 9 for a shift of 6.5.
    case Shadow::Hard: return s.line * 1.4 + 2;
    case Shadow::Glow: return 18;
  }
  return 0;
}

// Dots grow from the top left to the bottom right of b, starting at a radius of flat times
// spacing. The circles collect in one path that is filled once, so a translucent color doesn't
// darken where dots of neighbouring rows overlap.
void halftone(cairo_t* cr, Box b, Rgb color, double spacing, double flat) {
  set(cr, color);
  double s = spacing;
  for (double y = b.y - s; y < b.y + b.h + s; y += s * 0.7071) {
    // Rows begin above the box, so row can be -1; -1 % 2 is -1, still nonzero, and odd rows keep
    // their half-spacing shift there too.
    int row = static_cast<int>(std::lround((y - b.y) / (s * 0.7071)));
    for (double x = b.x - s + (row % 2 ? s / 2 : 0); x < b.x + b.w + s; x += s) {
      double t = ((x - b.x) / b.w + (y - b.y) / b.h) / 2;
      // t runs from 0 to 1 along the diagonal. Up to 0.42 the dots keep their flat size, then a
      // smoothstep ramp takes them to 0.46 of the spacing at 0.92. With flat 0.12, a t of 0.67
      // gives k 0.5 and a radius of 0.29 spacings.
      double k = std::clamp((t - 0.42) / 0.5, 0.0, 1.0);
      double r = s * (flat + (0.46 - flat) * k * k * (3 - 2 * k));
      if (r < 0.4) continue;
      cairo_new_sub_path(cr);
      cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    }
  }
  cairo_fill(cr);
}

void set_fill(cairo_t* cr, const BalloonSpec& s, Box b) {
  if (s.fill2.a > 0)
    vertical_gradient(cr, b.y, b.y + b.h, s.fill, s.fill2);
  else
    set(cr, s.fill);
}

// Shapes made of several coloured pieces; each piece is filled and inked on its own.
void composite_pieces(cairo_t* cr, const BalloonSpec& s, Box b, bool silhouette) {
  Rgb acc = accent_of(s), fold = darker(acc, 0.25);
  auto piece = [&](Rgb fill, auto&& path) {
    cairo_new_path(cr);
    path();
    if (silhouette) {
      cairo_fill(cr);
      return;
    }
    fill_ink(cr, fill, s.ink, s.line);
  };
  auto poly = [&](std::initializer_list<Pt> pts) {
    cairo_new_sub_path(cr);
    for (Pt p : pts) cairo_line_to(cr, p.x, p.y);
    cairo_close_path(cr);
  };
  switch (s.body) {
    case Body::Banner: {
      // The pieces are painted back to front: ribbon ends, dark folds, then the front plate, which
      // covers whatever it overlaps. For a box 460 wide the plate starts 46 in and the ribbon end
      // reaches 78.2, an overlap of 32.2.
      double fx = b.x + b.w * 0.1, fw = b.w * 0.8, fh = b.h * 0.74, inner = fx + b.w * 0.07;
      double top = b.y + b.h * 0.26, bottom = b.y + b.h;
      piece(acc, [&] { poly({{b.x, top}, {inner, top}, {inner, bottom}, {b.x, bottom}, {b.x + b.w * 0.06, (top + bottom) / 2}}); });
      double rx = b.x + b.w, rin = fx + fw - b.w * 0.07;
      piece(acc, [&] { poly({{rx, top}, {rin, top}, {rin, bottom}, {rx, bottom}, {rx - b.w * 0.06, (top + bottom) / 2}}); });
      piece(fold, [&] { poly({{fx, b.y + fh}, {inner, b.y + fh}, {inner, bottom}}); });
      piece(fold, [&] { poly({{fx + fw, b.y + fh}, {rin, b.y + fh}, {rin, bottom}}); });
      piece(s.fill, [&] { rounded_rect(cr, fx, b.y, fw, fh, 3); });
      return;
    }
    case Body::Folded: {
      double f = std::min(b.w, b.h) * 0.26;
      piece(s.fill, [&] { poly({{b.x, b.y}, {b.x + b.w - f, b.y}, {b.x + b.w, b.y + f}, {b.x + b.w, b.y + b.h}, {b.x, b.y + b.h}}); });
      piece(acc, [&] { poly({{b.x + b.w - f, b.y}, {b.x + b.w - f * 0.9, b.y + f * 0.9}, {b.x + b.w, b.y + f}}); });
      return;
    }
    case Body::Scroll: {
      double rw = b.w * 0.1;
      piece(s.fill, [&] {
        cairo_move_to(cr, b.x + rw, b.y + b.h * 0.1);
        cairo_curve_to(cr, b.x + b.w * 0.35, b.y, b.x + b.w * 0.65, b.y + b.h * 0.16, b.x + b.w - rw, b.y + b.h * 0.06);
        cairo_line_to(cr, b.x + b.w - rw, b.y + b.h * 0.94);
        cairo_curve_to(cr, b.x + b.w * 0.65, b.y + b.h * 1.0, b.x + b.w * 0.35, b.y + b.h * 0.84, b.x + rw, b.y + b.h * 0.9);
        cairo_close_path(cr);
      });
      for (int side = 0; side < 2; ++side) {
        // The rolls are 1.4 rw wide while the sheet starts rw in, so they have to be drawn after
        // it to cover its ends; at rw 46 the overlap is 18.4.
        double x = side == 0 ? b.x : b.x + b.w - rw * 1.4;
        double y0 = b.y + (side == 0 ? b.h * 0.04 : 0), y1 = b.y + b.h - (side == 0 ? 0 : b.h * 0.04);
        if (silhouette) {
          piece(acc, [&] { rounded_rect(cr, x, y0, rw * 1.4, y1 - y0, rw * 0.7); });
          continue;
        }
        cairo_new_path(cr);
        rounded_rect(cr, x, y0, rw * 1.4, y1 - y0, rw * 0.7);
        cairo_pattern_t* g = cairo_pattern_create_linear(x, 0, x + rw * 1.4, 0);
        add_stop(g, 0, darker(acc, 0.2));
        add_stop(g, 0.45, mix(acc, hex(0xFFFFFF), 0.45));
        add_stop(g, 1, darker(acc, 0.3));
        cairo_set_source(cr, g);
        cairo_fill_preserve(cr);
        cairo_pattern_destroy(g);
        set(cr, s.ink);
        cairo_set_line_width(cr, s.line);
        cairo_stroke(cr);
        cairo_new_path(cr);
        ellipse(cr, x + rw * 0.7, y0 + rw * 0.75, rw * 0.32, rw * 0.26);
        ellipse(cr, x + rw * 0.7, y1 - rw * 0.75, rw * 0.32, rw * 0.26);
        cairo_set_line_width(cr, s.line * 0.6);
        cairo_stroke(cr);
      }
      return;
    }
    case Body::Tape: {
      cairo_save(cr);
      // Moving the origin to the box centre and back makes the sheet and its strips tilt about
      // that centre, by about 1.4 degrees.
      cairo_translate(cr, b.cx(), b.cy());
      cairo_rotate(cr, -0.025);
      cairo_translate(cr, -b.cx(), -b.cy());
      Box sheet{b.x + b.w * 0.04, b.y + b.h * 0.1, b.w * 0.92, b.h * 0.84};
      piece(s.fill, [&] { rounded_rect(cr, sheet.x, sheet.y, sheet.w, sheet.h, 3); });
      for (int side = 0; side < 2; ++side) {
        cairo_save(cr);
        cairo_translate(cr, side == 0 ? sheet.x + sheet.w * 0.06 : sheet.x + sheet.w * 0.94, sheet.y + sheet.h * 0.02);
        cairo_rotate(cr, side == 0 ? -0.7 : 0.7);
        cairo_new_path(cr);
        double tw = b.w * 0.22, th = b.h * 0.16;
        cairo_rectangle(cr, -tw / 2, -th / 2, tw, th);
        set(cr, silhouette ? hex(0, 1) : with_alpha(acc, 0.72));
        cairo_fill(cr);
        cairo_restore(cr);
      }
      cairo_restore(cr);
      return;
    }
    default:
      return;
  }
}

// Has to list the same bodies as the cases in composite_pieces: draw_balloon returns right after
// that call, so a body without a case would come out empty.
bool composite(Body body) {
  return body == Body::Banner || body == Body::Folded || body == Body::Scroll || body == Body::Tape;
}

}  // namespace

// Works in spec pixels under whatever transform cr already has, which is how balloon_sheet gets it
// scaled. The layers go down as shadow, outline, fill, inner details and lettering, and the saved
// state is restored on both ways out.
void draw_balloon(cairo_t* cr, const BalloonSpec& s) {
  // One generator feeds the body, the tail's wobble and the body's wobble in that order, so an
  // extra draw in one step changes the later ones for the same seed.
  Rng rng(s.seed);
  const double W = s.w, H = s.h;
  double m = s.line * (s.double_line ? 2.8 : 1.2) + shadow_room(s) + 4;
  Box b{m, m, W - 2 * m, H - 2 * m};
  Pt tip{0, 0};
  bool has_tail = s.tail != Tail::None && !composite(s.body);
  if (has_tail) {
    double vr = H * (s.tail == Tail::Bubbles ? 0.25 : 0.21), hr = W * 0.14;
    switch (s.anchor) {
      // The tail's room is taken off the body box. At 480 by 320 with margin 10, a curved tail at
      // BL takes 67.2 from the height of 300, and its tip lands at 81.6, 310.
      case Anchor::BL: case Anchor::B: case Anchor::BR: b.h -= vr; tip.y = H - m; break;
      case Anchor::TL: case Anchor::TR: b.y += vr; b.h -= vr; tip.y = m; break;
      case Anchor::L: b.x += hr; b.w -= hr; tip = {m, b.y + b.h * 0.82}; break;
      case Anchor::R: b.w -= hr; tip = {W - m, b.y + b.h * 0.82}; break;
    }
    if (s.anchor == Anchor::BL || s.anchor == Anchor::TL) tip.x = W * 0.17;
    if (s.anchor == Anchor::BR || s.anchor == Anchor::TR) tip.x = W * 0.83;
    if (s.anchor == Anchor::B) tip.x = W * 0.46;
    // A mitred tip reaches out further than the line width.
    if (sharp_body(s.body) || s.tail == Tail::Bolt) {
      double in = s.line * 2;
      tip.x += tip.x < W * 0.1 ? in : tip.x > W * 0.9 ? -in : 0;
      tip.y += tip.y < H * 0.1 ? in : tip.y > H * 0.9 ? -in : 0;
    }
  }

  cairo_save(cr);
  cairo_set_line_join(cr, sharp_body(s.body) ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
  cairo_set_miter_limit(cr, 5);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);

  if (composite(s.body)) {
    if (s.shadow == Shadow::Soft)
      soft_shadow(cr, s.w, s.h, 0, s.line * 1.4, 7, s.shadow_color, [&](cairo_t* mc) {
        composite_pieces(mc, s, b, true);
      });
    composite_pieces(cr, s, b, false);
    cairo_restore(cr);
    return;
  }

  cairo_new_path(cr);
  body_path(cr, s, b, rng);
  // Kept from before the wobble, because tail_path tests points against this outline.
  cairo_path_t* body = cairo_copy_path(cr);
  cairo_new_path(cr);
  if (has_tail) tail_path(cr, s, b, tip, body);
  if (s.wobble) wobble_path(cr, rng, s.line * 0.5, 7);
  cairo_path_t* tail = cairo_copy_path(cr);
  cairo_new_path(cr);
  cairo_append_path(cr, body);
  if (s.wobble) wobble_path(cr, rng, s.line * 0.5, 7);
  cairo_path_t* body_drawn = cairo_copy_path(cr);
  cairo_append_path(cr, tail);
  cairo_path_t* full = cairo_copy_path(cr);
  cairo_new_path(cr);

  auto silhouette = [&](cairo_t* c, double grow) {
    cairo_append_path(c, full);
    cairo_fill_preserve(c);
    // Half of grow lies outside the shape, so 10 widens it by 5. The join is set again because c
    // can be the shadow's own context.
    cairo_set_line_width(c, grow);
    cairo_set_line_join(c, sharp_body(s.body) ? CAIRO_LINE_JOIN_MITER : CAIRO_LINE_JOIN_ROUND);
    cairo_stroke(c);
  };
  double outer = 2 * s.line * (s.double_line ? 2.7 : 1);
  switch (s.shadow) {
    case Shadow::None: break;
    case Shadow::Soft:
      soft_shadow(cr, s.w, s.h, 0, s.line * 1.3 + 2, 7, s.shadow_color, [&](cairo_t* mc) { silhouette(mc, outer); });
      break;
    case Shadow::Glow:
      soft_shadow(cr, s.w, s.h, 0, 0, 9, s.shadow_color, [&](cairo_t* mc) { silhouette(mc, outer + 8); });
      break;
    case Shadow::Hard:
      cairo_save(cr);
      cairo_translate(cr, s.line * 1.3, s.line * 1.3);
      set(cr, s.shadow_color);
      silhouette(cr, outer);
      cairo_restore(cr);
      break;
  }

  // Outline: stroked at twice the width, then the fill covers its inner half.
  cairo_append_path(cr, full);
  if (s.double_line) {
    set(cr, s.ink);
    cairo_set_line_width(cr, 2 * s.line * 2.7);
    cairo_stroke_preserve(cr);
    set(cr, hex(0xFFFFFF));
    cairo_set_line_width(cr, 2 * s.line * 1.75);
    cairo_stroke_preserve(cr);
  }
  if (s.dashed) {
    double dash[] = {s.line * 2.2, s.line * 2.0};
    cairo_set_dash(cr, dash, 2, 0);
    // Round caps would add one line width to both ends of a dash and so close the gap of two.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  }
  set(cr, s.ink);
  cairo_set_line_width(cr, 2 * s.line);
  cairo_stroke(cr);
  cairo_set_dash(cr, nullptr, 0, 0);

  // The inside: body and tail filled one by one into a mask, so that their union is covered
  // whichever way each winds. Inked look: the fill sits a little up and left, so the line
  // swells at the bottom right.
  double shift = s.wobble ? -s.line * 0.32 : 0;
  cairo_surface_t* inside = make_mask(s.w, s.h);
  {
    cairo_t* mc = cairo_create(inside);
    cairo_translate(mc, shift, shift);
    for (cairo_path_t* part : {body_drawn, tail}) {
      cairo_new_path(mc);
      cairo_append_path(mc, part);
      cairo_fill(mc);
    }
    cairo_destroy(mc);
  }
  set_fill(cr, s, b);
  cairo_mask_surface(cr, inside, 0, 0);
  // The details go into a group that is then painted through the same mask, since the dots overrun
  // the box and would otherwise land on the outline and the background.
  cairo_push_group(cr);
  if (s.halftone) halftone(cr, b, s.dots, std::max(9.0, s.w / 44.0), s.fill2.a > 0 ? 0.0 : 0.12);
  if (s.gloss) {
    cairo_new_path(cr);
    ellipse(cr, b.cx() - b.w * 0.08, b.y + b.h * 0.2, b.w * 0.3, b.h * 0.1);
    vertical_gradient(cr, b.y + b.h * 0.1, b.y + b.h * 0.3, hex(0xFFFFFF, 0.75), hex(0xFFFFFF, 0.0));
    cairo_fill(cr);
  }
  if (s.body == Body::Badge || s.body == Body::Seal) {
    cairo_new_path(cr);
    double in = std::min(b.w, b.h) * 0.1;
    ellipse(cr, b.cx(), b.cy(), b.w / 2 - in - s.line, b.h / 2 - in - s.line);
    double dash[] = {s.line * 1.6, s.line * 1.4};
    cairo_set_dash(cr, dash, 2, 0);
    set(cr, with_alpha(s.ink, 0.55));
    cairo_set_line_width(cr, s.line * 0.6);
    cairo_stroke(cr);
    cairo_set_dash(cr, nullptr, 0, 0);
  }
  cairo_pop_group_to_source(cr);
  cairo_mask_surface(cr, inside, 0, 0);
  cairo_surface_destroy(inside);
  cairo_new_path(cr);

  if (!s.word.empty()) {
    cairo_save(cr);
    cairo_translate(cr, b.cx(), b.cy());
    cairo_rotate(cr, -0.12);
    // A body box of 460 by 300 allows 138 either way; at 300 by 300 the width decides and the size
    // is 90. The word's length plays no part.
    set_face(cr, Face::Bangers, std::min(b.h * 0.46, b.w * 0.3));
    // Ink for both fill and edge makes this copy a solid drop shadow, so it has to go down before
    // the coloured one.
    centered_text(cr, s.word, s.line * 0.9, s.line * 0.9, s.ink, s.ink, s.line * 2.2);
    centered_text(cr, s.word, 0, 0, s.word_fill, s.ink, s.line * 2.2);
    cairo_restore(cr);
  }
  cairo_path_destroy(full);
  cairo_path_destroy(body_drawn);
  cairo_path_destroy(tail);
  cairo_path_destroy(body);
  cairo_restore(cr);
}

Bytes render_balloon(const BalloonSpec& spec) {
  Canvas c(spec.w, spec.h);
  draw_balloon(c.cr, spec);
  return encode_png(c.surface, true);
}

// columns must be positive and cell larger than 8, as the scale below comes from cell - 8.
Bytes balloon_sheet(const std::vector<BalloonSpec>& specs, int columns, int cell) {
  // Rounds up so that a partly filled last row gets its space: 300 specs in 16 columns give 19
  // rows.
  int rows = (static_cast<int>(specs.size()) + columns - 1) / columns;
  int label = 18;
  Canvas c(columns * cell, rows * (cell + label));
  cairo_t* cr = c.cr;
  for (int y = 0; y < c.h; y += 12)
    for (int x = 0; x < c.w; x += 12) {
      set(cr, ((x + y) / 12) % 2 ? hex(0xDADDE2) : hex(0xF2F3F5));
      cairo_rectangle(cr, x, y, 12, 12);
      cairo_fill(cr);
    }
  for (size_t i = 0; i < specs.size(); ++i) {
    const BalloonSpec& s = specs[i];
    double x = (i % columns) * cell, y = (i / columns) * (cell + label);
    // The smaller ratio keeps the proportions and leaves a gap of at least 4: in a cell of 200, a
    // 480 by 320 picture scales by 0.4 to 192 by 128.
    double k = std::min((cell - 8.0) / s.w, (cell - 8.0) / s.h);
    cairo_save(cr);
    cairo_translate(cr, x + (cell - s.w * k) / 2, y + (cell - s.h * k) / 2);
    cairo_scale(cr, k, k);
    draw_balloon(cr, s);
    cairo_restore(cr);
    set_face(cr, Face::Text, 12);
    centered_text(cr, s.id, x + cell / 2.0, y + cell + label / 2.0 - 2, hex(0x17263C));
  }
  return encode_png(c.surface, false);
}

}  // namespace vxgen
