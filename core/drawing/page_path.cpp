/*
 * Records outlines as a list of verbs beside a flat list of coordinates, and draws them through
 * cairo. Fills, strokes, mask fills and clips share one setup step, which rejects unusable input,
 * sets the matrix and drawing state, and replays the path; the caller then finishes with its own
 * cairo call. The matrix has to be set before the replay, because the clamping of coordinates is
 * worked out from it, and it stays set afterwards, so stroke widths and paints are read in page
 * units.
 */
#include "core/drawing/page_path.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <stdexcept>

namespace vx {

// ---- Path ----

void PagePath::move_to(float x, float y) {
  verbs.push_back(Verb::Move);
  coords.insert(coords.end(), {x, y});
}

void PagePath::line_to(float x, float y) {
  verbs.push_back(Verb::Line);
  coords.insert(coords.end(), {x, y});
}

void PagePath::quad_to(float cx, float cy, float x, float y) {
  verbs.push_back(Verb::Quad);
  coords.insert(coords.end(), {cx, cy, x, y});
}

void PagePath::cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y) {
  verbs.push_back(Verb::Cubic);
  coords.insert(coords.end(), {c1x, c1y, c2x, c2y, x, y});
}

void PagePath::close() { verbs.push_back(Verb::Close); }

void PagePath::add_rect(float x, float y, float w, float h) {
  move_to(x, y);
  line_to(x + w, y);
  line_to(x + w, y + h);
  line_to(x, y + h);
  close();
}

// Starts just right of the top left corner and uses each corner point as the control point of its
// curve. With w = 10 and r = 2 the top edge runs from x + 2 to x + 8; the edges keep their
// direction only while 2r is at most w and h.
void PagePath::add_rounded_rect(float x, float y, float w, float h, float r) {
  move_to(x + r, y);
  line_to(x + w - r, y);
  quad_to(x + w, y, x + w, y + r);
  line_to(x + w, y + h - r);
  quad_to(x + w, y + h, x + w - r, y + h);
  line_to(x + r, y + h);
  quad_to(x, y + h, x, y + h - r);
  line_to(x, y + r);
  quad_to(x, y, x + r, y);
  close();
}

void PagePath::add_oval(float x, float y, float w, float h) {
  // Four cubic quarter arcs; the control distance that best matches a circle.
  constexpr float K = 0.5522847498f;
  // The outline runs from the rightmost point to the bottom one, clockwise like add_rect for
  // positive sizes, so overlapping shapes in one path add up under the non-zero rule instead of
  // cutting a hole.
  float rx = w * 0.5f, ry = h * 0.5f, cx = x + rx, cy = y + ry;
  float kx = rx * K, ky = ry * K;
  move_to(cx + rx, cy);
  cubic_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  cubic_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  cubic_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  cubic_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  close();
}

void PagePath::add_circle(float cx, float cy, float r) { add_oval(cx - r, cy - r, 2 * r, 2 * r); }

void PagePath::append(const PagePath& other) {
  verbs.insert(verbs.end(), other.verbs.begin(), other.verbs.end());
  coords.insert(coords.end(), other.coords.begin(), other.coords.end());
}

bool PagePath::is_finite() const {
  for (float c : coords)
    if (!std::isfinite(c)) return false;
  return true;
}

bool Affine::is_drawable() const {
  // The determinant is tested too: finite entries can overflow in the product, and a matrix with
  // determinant 0 has no inverse, which cairo needs.
  double det = xx * yy - yx * xy;
  return std::isfinite(xx) && std::isfinite(yx) && std::isfinite(xy) && std::isfinite(yy) &&
         std::isfinite(x0) && std::isfinite(y0) && std::isfinite(det) && det != 0;
}

namespace {

// |xx x + xy y + x0| <= MAX_DEVICE_COORD for |x|, |y| <= the limit, and likewise for y.
double user_limit(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // With scale 2 and no offset the limit is 4194304 / 2 = 2097152 units. An offset uses up part of
  // the range; one beyond it gives a negative value, which becomes 0 below so that the clamp's
  // bounds never cross.
  double lx = (MAX_DEVICE_COORD - std::abs(m.x0)) / (std::abs(m.xx) + std::abs(m.xy));
  double ly = (MAX_DEVICE_COORD - std::abs(m.y0)) / (std::abs(m.yx) + std::abs(m.yy));
  double l = std::min(lx, ly);
  return std::isfinite(l) && l > 0 ? l : 0;
}

}  // namespace

void add_path_to_cairo(cairo_t* cr, const PagePath& path) {
  const double limit = user_limit(cr);
  std::vector<double> clamped(path.coords.size());
  for (size_t i = 0; i < clamped.size(); ++i)
    clamped[i] = std::clamp(double(path.coords[i]), -limit, limit);
  const double* c = clamped.data();
  double px = 0, py = 0;  // current point, for the quadratic's cubic form
  double sx = 0, sy = 0;  // start of the sub-path, where close returns
  for (PagePath::Verb v : path.verbs) {
    switch (v) {
      case PagePath::Verb::Move:
        cairo_move_to(cr, c[0], c[1]);
        px = sx = c[0], py = sy = c[1];
        c += 2;
        break;
      case PagePath::Verb::Line:
        cairo_line_to(cr, c[0], c[1]);
        px = c[0], py = c[1];
        c += 2;
        break;
      case PagePath::Verb::Quad: {
        // A quadratic equals the cubic whose control points lie two thirds of the way from each
        // end to its own control point: from 0 by way of 3 to 6 gives 2 and 4.
        double qx = c[0], qy = c[1], x = c[2], y = c[3];
        cairo_curve_to(cr, px + (qx - px) * (2.0 / 3), py + (qy - py) * (2.0 / 3),
                       x + (qx - x) * (2.0 / 3), y + (qy - y) * (2.0 / 3), x, y);
        px = x, py = y;
        c += 4;
        break;
      }
      case PagePath::Verb::Cubic:
        cairo_curve_to(cr, c[0], c[1], c[2], c[3], c[4], c[5]);
        px = c[4], py = c[5];
        c += 6;
        break;
      case PagePath::Verb::Close:
        cairo_close_path(cr);
        // A curve that follows a close without a move starts where the sub-path began.
        px = sx, py = sy;
        break;
    }
  }
}

// ---- Coverage mask ----

std::optional<CoverageMask> CoverageMask::create(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > MAX_PIXMAP_SIDE || height > MAX_PIXMAP_SIDE)
    return std::nullopt;
  // Cairo rounds A8 rows up to a multiple of 4 bytes, so a width of 5 has a stride of 8.
  int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, int(width));
  if (stride <= 0) return std::nullopt;
  CoverageMask mask;
  try {
    mask.data.assign(size_t(stride) * height, 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
  mask.width = width;
  mask.height = height;
  mask.stride = uint32_t(stride);
  return mask;
}

// ---- Drawing ----

namespace {

// Sets up cr for one anti-aliased, non-zero, source-over operation in page units.
bool prepare(cairo_t* cr, const PagePath& path, const Affine& to_pixels) {
  // These checks come before cr is changed, so on false its matrix, path and settings are as they
  // were.
  if (!cr || path.empty() || !path.is_finite() || !to_pixels.is_drawable()) return false;
  cairo_matrix_t m{to_pixels.xx, to_pixels.yx, to_pixels.xy, to_pixels.yy, to_pixels.x0,
                   to_pixels.y0};
  cairo_set_matrix(cr, &m);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_DEFAULT);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_new_path(cr);
  add_path_to_cairo(cr, path);
  return true;
}

void set_stroke_style(cairo_t* cr, double width) {
  cairo_set_line_width(cr, width);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
  cairo_set_miter_limit(cr, MITER_LIMIT);
  cairo_set_dash(cr, nullptr, 0, 0);
}

}  // namespace

void fill_path(PagePixmap& target, const PagePath& path, Rgba8 straight, const Affine& to_pixels) {
  PixmapCanvas canvas(target);
  if (!prepare(canvas.cr(), path, to_pixels)) return;
  set_source_rgba8(canvas.cr(), straight);
  cairo_fill(canvas.cr());
}

void fill_path(PagePixmap& target, const PagePath& path, cairo_pattern_t* paint,
               const Affine& to_pixels) {
  PixmapCanvas canvas(target);
  if (!paint || !prepare(canvas.cr(), path, to_pixels)) return;
  // Cairo ties a pattern to the matrix in force when it becomes the source, so this has to follow
  // prepare for the paint to be in page units.
  cairo_set_source(canvas.cr(), paint);
  cairo_fill(canvas.cr());
}

void stroke_path(PagePixmap& target, const PagePath& path, Rgba8 straight, double width,
                 const Affine& to_pixels) {
  if (!std::isfinite(width) || width <= 0) return;
  PixmapCanvas canvas(target);
  if (!prepare(canvas.cr(), path, to_pixels)) return;
  set_stroke_style(canvas.cr(), width);
  set_source_rgba8(canvas.cr(), straight);
  cairo_stroke(canvas.cr());
}

void fill_path_into_mask(CoverageMask& mask, const PagePath& path, const Affine& to_pixels) {
  if (mask.data.size() != size_t(mask.stride) * mask.height || mask.width == 0) return;
  cairo_surface_t* s = cairo_image_surface_create_for_data(
      mask.data.data(), CAIRO_FORMAT_A8, int(mask.width), int(mask.height), int(mask.stride));
  cairo_t* cr = cairo_create(s);
  // Fills add up over what the mask holds: coverage 128 over 128 gives about 192. cairo_create
  // reports failure by status and not by null, so cr is destroyed below either way.
  if (cairo_status(cr) == CAIRO_STATUS_SUCCESS && prepare(cr, path, to_pixels)) {
    cairo_set_source_rgba(cr, 0, 0, 0, 1);  // A8: only the alpha counts
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_flush(s);
  cairo_surface_destroy(s);
}

// cr keeps the matrix, operator and fill rule set here, so a caller that needs its own must set
// them again. The clip itself is held in pixels and does not move with a later matrix.
bool clip_to_path(cairo_t* cr, const PagePath& path, const Affine& to_pixels) {
  if (!prepare(cr, path, to_pixels)) return false;
  cairo_clip(cr);
  return true;
}

}  // namespace vx
