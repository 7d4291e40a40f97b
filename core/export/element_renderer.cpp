/*
 * Draws one comic element onto a page pixmap, and works out in advance which pixels such a drawing
 * can touch. Both paths start from ElementBox::of, build outlines in page units and take them to
 * pixels through element_transform. A catalogue picture, when the element has one, replaces the
 * drawn shape in both. element_reach repeats the branches, widths and lettering offsets of
 * render_element without drawing, so a change to one must be made in the other or the reported box
 * no longer covers what is drawn.
 */
#include "core/export/picture_cache.h"
#include "core/export/element_renderer.h"

#include <algorithm>
#include <cmath>

#include "core/drawing/raster_math.h"
#include "core/export/balloon_assets.h"
#include "core/export/lettering.h"
#include "core/export/place_image.h"
#include "core/model/color.h"

namespace vx {

namespace {

constexpr float TAU = 6.2831855f;

// The corner radius is 30% of the shorter side, capped at 16: a 100 x 40 box gets min(30, 16, 12)
// = 12.
PagePath rounded_outline(const ElementBox& b) {
  const float x = b.x, y = b.y, w = b.w, h = b.h;
  const float r = std::fmin(std::fmin(0.3f * w, 16.0f), 0.3f * h);
  PagePath p;
  p.add_rounded_rect(x, y, w, h, r);
  return p;
}

// The 32 points of both bursts: even ones outer (0.52), odd ones inner (0.38).
struct BurstPoint {
  float x, y, angle;
};
// Each step of j is 1/32 of a turn. The outer factor is above one half, so tips pass the frame:
// for a 100 x 100 box centred on (50, 50), point 0 is at (102, 50).
BurstPoint burst_point(const ElementBox& b, int j) {
  const float a = float(j) * 0.03125f * TAU;
  const float k = j % 2 == 0 ? 0.52f : 0.38f;
  return {b.cx + std::cos(a) * k * b.w, b.cy + std::sin(a) * k * b.h, a};
}

PagePath spiky_outline(const ElementBox& b) {
  PagePath p;
  for (int j = 0; j < 32; ++j) {
    BurstPoint q = burst_point(b, j);
    if (j == 0)
      p.move_to(q.x, q.y);
    else
      p.line_to(q.x, q.y);
  }
  p.close();
  return p;
}

// Odd steps go straight to an inner point, even ones curve out to an outer one. close() supplies
// the last edge, a straight line from point 31 back to point 0.
PagePath curvy_outline(const ElementBox& b) {
  PagePath p;
  BurstPoint first = burst_point(b, 0);
  p.move_to(first.x, first.y);
  for (int j = 1; j < 32; ++j) {
    BurstPoint q = burst_point(b, j);
    if (j % 2 == 1) {
      p.line_to(q.x, q.y);
    } else {
      // An inward curve from the inner point before, bowing in to 0.34 of the frame.
      const float m = (q.angle + burst_point(b, j - 1).angle) / 2;
      p.quad_to(b.cx + std::cos(m) * 0.34f * b.w, b.cy + std::sin(m) * 0.34f * b.h, q.x, q.y);
    }
  }
  p.close();
  return p;
}

// Eighteen curves of 20 degrees each. The ends lie at 0.45 of the frame and the control points at
// 0.54, but a quadratic curve goes only halfway to its control point, so the crests reach about
// 0.49 and stay inside the frame.
PagePath wavy_outline(const ElementBox& b) {
  PagePath p;
  for (int i = 0; i < 18; ++i) {
    const float a0 = float(i) / 18 * TAU, a1 = float(i + 1) / 18 * TAU, m = (a0 + a1) / 2;
    if (i == 0) p.move_to(b.cx + std::cos(a0) * 0.45f * b.w, b.cy + std::sin(a0) * 0.45f * b.h);
    p.quad_to(b.cx + std::cos(m) * 0.54f * b.w, b.cy + std::sin(m) * 0.54f * b.h,
              b.cx + std::cos(a1) * 0.45f * b.w, b.cy + std::sin(a1) * 0.45f * b.h);
  }
  p.close();
  return p;
}

// Points right: the shaft is 0.56 of the height and runs to 68% of the width, where the
// full-height head begins.
PagePath arrow_outline(const ElementBox& b) {
  const float x = b.x, y = b.y, w = b.w, h = b.h, cy = b.cy;
  PagePath p;
  p.move_to(x, cy - 0.28f * h);
  p.line_to(x + 0.68f * w, cy - 0.28f * h);
  p.line_to(x + 0.68f * w, y);
  p.line_to(x + w, cy);
  p.line_to(x + 0.68f * w, y + h);
  p.line_to(x + 0.68f * w, cy + 0.28f * h);
  p.line_to(x, cy + 0.28f * h);
  p.close();
  return p;
}

void render_balloon(PagePixmap& pixmap, const ComicElement& e, const ElementBox& box,
                    const Affine& to_pixels) {
  PagePath outline = balloon_outline(e.balloon_shape, box);
  std::optional<PagePath> tail = balloon_tail(e, box);
  const Rgba8 stroke = parse_hex_color(e.stroke_hex), fill = parse_hex_color(e.fill_hex);
  const float width = balloon_outline_width(e);
  // Stroked first and filled over: the fill hides the inner half of each line, so the visible
  // outline is half as wide and the tail meets the body without a seam.
  if (tail) stroke_path(pixmap, *tail, stroke, width, to_pixels);
  stroke_path(pixmap, outline, stroke, width, to_pixels);
  if (tail) fill_path(pixmap, *tail, fill, to_pixels);
  fill_path(pixmap, outline, fill, to_pixels);
}

// Filled first and stroked over, so the whole line width shows, unlike a balloon's. Fully
// transparent colours and lines of 0.1 or less are skipped.
void render_box(PagePixmap& pixmap, const ComicElement& e, const ElementBox& box,
                const Affine& to_pixels) {
  PagePath rect;
  rect.add_rect(box.x, box.y, box.w, box.h);
  const Rgba8 fill = parse_hex_color(e.fill_hex), stroke = parse_hex_color(e.stroke_hex);
  if (fill.a != 0) fill_path(pixmap, rect, fill, to_pixels);
  const float width = box_outline_width(e);
  if (stroke.a != 0 && width > 0.1f) stroke_path(pixmap, rect, stroke, width, to_pixels);
}

}  // namespace

// ---- Geometry ----

ElementBox ElementBox::of(const ComicElement& e) {
  // The centre is taken from the clamped size, so an undersized frame grows right and down from
  // its origin: x 100 with width 10 gives w 16 and cx 108.
  ElementBox b;
  b.x = to_f32(e.frame.origin.x);
  b.y = to_f32(e.frame.origin.y);
  // fmax: a size that is not a number counts as the minimum.
  b.w = std::fmax(to_f32(e.frame.size.width), 16.0f);
  b.h = std::fmax(to_f32(e.frame.size.height), 16.0f);
  b.cx = b.x + b.w / 2;
  b.cy = b.y + b.h / 2;
  return b;
}

// Maps page units to pixels. With rotation, the box centre lands on scale * (cx, cy) whatever the
// angle, which is a quick check when changing the matrix.
Affine element_transform(const ComicElement& e, float scale) {
  const float degrees = to_f32(e.rotation_degrees);
  // Written as a negation so that a rotation that is not a number also takes the plain scaling
  // path.
  if (!(std::fabs(degrees) > 0.01f)) return Affine::scale(scale);
  const ElementBox b = ElementBox::of(e);
  const float angle = degrees * 0.017453292f;
  const double c = std::cos(angle), s = std::sin(angle), k = scale;
  // scale(k) after rotation about (cx, cy): p' = k * (R (p - c) + c).
  return {k * c, k * s, -k * s, k * c, k * (b.cx - c * b.cx + s * b.cy),
          k * (b.cy - s * b.cx - c * b.cy)};
}

PagePath balloon_outline(BalloonShape shape, const ElementBox& box) {
  switch (shape) {
    case BalloonShape::Oval: {
      PagePath p;
      p.add_oval(box.x, box.y, box.w, box.h);
      return p;
    }
    case BalloonShape::Rounded: return rounded_outline(box);
    case BalloonShape::SpikyBurst: return spiky_outline(box);
    case BalloonShape::CurvyBurst: return curvy_outline(box);
    case BalloonShape::Wavy: return wavy_outline(box);
    case BalloonShape::ArrowCallout: return arrow_outline(box);
  }
  // Reached only for a value outside the enum; the empty path then adds nothing to a Reach.
  return {};
}

// A triangle from the middle of the box to the tip, which is given in page units. Its base is 14%
// of the width, held between 10 and 26: a width of 100 gives 14, so 7 to each side. The base sits
// at the centre so that the body's fill, painted later, covers it.
std::optional<PagePath> balloon_tail(const ComicElement& e, const ElementBox& box) {
  if (e.hides_tail || !e.tail) return std::nullopt;
  const float half_base = std::clamp(0.14f * box.w, 10.0f, 26.0f) / 2;
  PagePath p;
  p.move_to(box.cx - half_base, box.cy);
  p.line_to(to_f32(e.tail->x), to_f32(e.tail->y));
  p.line_to(box.cx + half_base, box.cy);
  p.close();
  return p;
}

// Twice the border, because render_balloon's fill hides the inner half of the line: a border of 3
// is stroked 6 wide and shows as 3.
float balloon_outline_width(const ComicElement& e) {
  return e.typography ? 2 * to_f32(e.typography->border) : 5.0f;
}

float box_outline_width(const ComicElement& e) {
  return e.typography ? to_f32(e.typography->border) : 2.5f;
}

// Gives nothing when the element names no asset or the catalogue lacks it, and the caller then
// draws the shape itself. The span views the asset's own bytes, not a copy.
std::optional<std::span<const uint8_t>> element_balloon_picture(const ComicElement& e) {
  if (!e.bubble_asset_id) return std::nullopt;
  const BalloonAsset* asset = find_balloon_asset(*e.bubble_asset_id);
  if (!asset) return std::nullopt;
  return asset->png;
}

// ---- Drawing ----

void render_element(PagePixmap& pixmap, const ComicElement& e, float scale,
                    const FontSet& fonts) {
  const ElementBox box = ElementBox::of(e);
  const Rgba8 text_color = parse_hex_color(e.text_hex);

  if (auto picture = element_balloon_picture(e)) {
    // The catalogue picture stands in for shape, tail and box, whatever the kind, and is never
    // turned; only its lettering follows the rotation.
    if (auto decoded = cached_static_picture(*picture))
      draw_picture_in_rect(pixmap, *decoded, box.x * scale, box.y * scale, box.w * scale,
                           box.h * scale, nullptr, 1.0f, 0.0f, 0.0f);
    // Outside the if above, so the text is still drawn when the picture cannot be decoded.
    draw_lettering(pixmap, e, fonts, scale, text_color, 0, 0);
    return;
  }

  const Affine to_pixels = element_transform(e, scale);
  switch (e.kind) {
    case ElementKind::Balloon:
      render_balloon(pixmap, e, box, to_pixels);
      draw_lettering(pixmap, e, fonts, scale, text_color, 0, 0);
      break;
    case ElementKind::SoundEffect: {
      // Two outline-coloured copies behind, down-left and down-right, then the fill colour.
      const Rgba8 stroke = parse_hex_color(e.stroke_hex), fill = parse_hex_color(e.fill_hex);
      // The offsets are multiplied by scale so the copies keep their distance relative to the
      // letters at each export size. element_reach uses the same pairs.
      draw_lettering(pixmap, e, fonts, scale, stroke, -2 * scale, 2 * scale);
      draw_lettering(pixmap, e, fonts, scale, stroke, 2.5f * scale, 3.5f * scale);
      draw_lettering(pixmap, e, fonts, scale, fill, 0, 0);
      break;
    }
    case ElementKind::Caption:
    case ElementKind::PlainText:
      render_box(pixmap, e, box, to_pixels);
      draw_lettering(pixmap, e, fonts, scale, text_color, 0, 0);
      break;
  }
}

namespace {

// A box of pixels grown point by point; unbounded once anything is not finite.
struct Reach {
  // Starts inside out, so the first point sets all four sides, and a box that received no point is
  // recognised by x0 < x1 being false.
  double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  bool unknown = false;
  void add(double x, double y, double pad) {
    if (!std::isfinite(x) || !std::isfinite(y)) {
      unknown = true;
      return;
    }
    x0 = std::min(x0, x - pad), x1 = std::max(x1, x + pad);
    y0 = std::min(y0, y - pad), y1 = std::max(y1, y + pad);
  }
  // Every control point bounds its curve; a stroke reaches half its width past each, times the
  // miter limit at a corner; anti-aliasing a pixel more.
  void add(const PagePath& path, const Affine& m, double stroke_width) {
    // Such a path adds nothing and leaves `unknown` alone; only non-finite points set that flag.
    if (path.empty() || !path.is_finite() || !m.is_drawable()) return;
    // The points are already in pixels when the pad is applied, so stroke_width must be in pixels
    // too.
    const double pad = stroke_width * 0.5 * MITER_LIMIT + 2;
    for (size_t i = 0; i + 1 < path.coords.size(); i += 2) {
      const double x = path.coords[i], y = path.coords[i + 1];
      add(m.xx * x + m.xy * y + m.x0, m.yx * x + m.yy * y + m.y0, pad);
    }
  }
  void add(const PixelBounds& b) {
    add(double(b.x0), double(b.y0), 0);
    add(double(b.x1), double(b.y1), 0);
  }
  // The box on a raster of that size; empty when nothing reaches it.
  std::optional<PixelBox> on(uint32_t width, uint32_t height) const {
    // No value means the extent could not be determined, which callers must keep apart from the
    // empty box, meaning nothing is touched.
    if (unknown) return std::nullopt;
    if (!(x0 < x1) || !(y0 < y1)) return PixelBox{};
    // Compares before casting, since converting a negative or too large double to uint32_t is
    // undefined. On a raster 200 wide, -3 becomes 0 and 250 becomes 200.
    auto clip = [](double v, uint32_t hi) {
      return v <= 0 ? 0u : v >= double(hi) ? hi : static_cast<uint32_t>(v);
    };
    // Rounds outwards with one more pixel at the far end: 3.4 to 7.2 becomes 3 to 9.
    PixelBox out{clip(std::floor(x0), width), clip(std::floor(y0), height),
                 clip(std::ceil(x1) + 1, width), clip(std::ceil(y1) + 1, height)};
    // A box wholly off the raster has both sides clipped to the same edge and ends up here.
    if (out.x0 >= out.x1 || out.y0 >= out.y1) return PixelBox{};
    return out;
  }
};

// The root of the determinant is the transform's mean scale. Rotation does not change it, so width
// 5 at scale 2 gives 10 at every angle.
double scaled_width(double width, const Affine& m) {
  return std::fabs(width) * std::sqrt(std::fabs(m.xx * m.yy - m.xy * m.yx));
}

}  // namespace

std::optional<PixelBox> element_reach(const ComicElement& e, float scale, const FontSet& fonts,
                                      uint32_t width, uint32_t height) {
  const ElementBox box = ElementBox::of(e);
  Reach r;
  // Adds the lettering's extent at the given pixel offset; when lettering_reach returns false, the
  // box stays as it is.
  auto letters = [&](float ox, float oy) {
    PixelBounds b;
    if (lettering_reach(e, fonts, scale, ox, oy, width, height, b)) r.add(b);
  };
  if (element_balloon_picture(e)) {
    // Uses plain scaling rather than element_transform because the picture is not turned with the
    // element; the 2 pixels are a margin for soft edges.
    r.add(double(box.x) * scale, double(box.y) * scale, 2);
    r.add(double(box.x + box.w) * scale, double(box.y + box.h) * scale, 2);
    letters(0, 0);
  } else {
    const Affine to_pixels = element_transform(e, scale);
    switch (e.kind) {
      case ElementKind::Balloon: {
        const double w = scaled_width(balloon_outline_width(e), to_pixels);
        if (std::optional<PagePath> tail = balloon_tail(e, box)) r.add(*tail, to_pixels, w);
        r.add(balloon_outline(e.balloon_shape, box), to_pixels, w);
        letters(0, 0);
        break;
      }
      case ElementKind::SoundEffect:
        letters(-2 * scale, 2 * scale);
        letters(2.5f * scale, 3.5f * scale);
        letters(0, 0);
        break;
      case ElementKind::Caption:
      case ElementKind::PlainText: {
        PagePath rect;
        rect.add_rect(box.x, box.y, box.w, box.h);
        // Counted even if fill and stroke are both transparent, so the result can be larger than
        // what render_box paints.
        r.add(rect, to_pixels, scaled_width(box_outline_width(e), to_pixels));
        letters(0, 0);
        break;
      }
    }
  }
  return r.on(width, height);
}

// The same bounds for a single path. stroke_width is in pixels, not page units; with 0 just the
// 2-pixel margin remains.
std::optional<PixelBox> path_reach(const PagePath& path, const Affine& to_pixels,
                                   double stroke_width, uint32_t width, uint32_t height) {
  Reach r;
  r.add(path, to_pixels, stroke_width);
  return r.on(width, height);
}

}  // namespace vx
