/*
 * Turns a comic panel into a path in page units and paints or masks with it. Both the fill and the
 * clip mask start from panel_path, so they agree on where a panel ends. A fill lays down the solid
 * colour first and then adds the pattern: dots and rays are built as paths and clipped to the
 * outline, while a gradient is painted through the outline itself. Halftone dots are built just
 * for the part of the page that the raster shows, which bounds the work however large the frame
 * is.
 */
#include "core/drawing/panel_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/drawing/raster_math.h"

namespace vx {

std::optional<PagePath> panel_path(const ComicPanel& panel) {
  // fmax/fmin: a not-a-number side or radius counts as the other operand.
  float x = to_f32(panel.frame.origin.x), y = to_f32(panel.frame.origin.y);
  // A width of 1, -5 or not-a-number becomes 4. An infinite one passes through here and is refused
  // by the finiteness check at the end.
  float w = to_f32(std::fmax(panel.frame.size.width, 4.0));
  float h = to_f32(std::fmax(panel.frame.size.height, 4.0));
  PagePath p;
  std::visit(
      [&](const auto& shape) {
        using S = std::decay_t<decltype(shape)>;
        if constexpr (std::is_same_v<S, ComicPanelShape::Rectangle>) {
          p.add_rect(x, y, w, h);
        } else if constexpr (std::is_same_v<S, ComicPanelShape::Oval>) {
          p.add_oval(x, y, w, h);
        } else if constexpr (std::is_same_v<S, ComicPanelShape::Rounded>) {
          // The cap keeps opposite corners from meeting: a 20 x 40 frame with radius 100 gets 0.45
          // * 20 = 9. A negative radius becomes 0 and ends up as a plain rectangle below.
          float r = std::fmin(0.45f * std::fmin(w, h), std::fmax(to_f32(shape.corner_radius), 0.f));
          if (!(r > 0.5f)) {
            p.add_rect(x, y, w, h);
            return;
          }
          p.add_rounded_rect(x, y, w, h, r);
        } else {
          // Leaves the path empty, which the check after the visit turns into none.
          if (shape.points.size() < 3) return;
          bool first = true;
          for (const CanvasPoint& pt : shape.points) {
            // Points are fractions of the frame: (0.5, 1) in a 10 x 10 frame at (10, 10) lands on
            // (15, 20). Values outside 0 to 1 are not clamped and reach beyond the frame.
            float px = x + to_f32(pt.x) * w, py = y + to_f32(pt.y) * h;
            if (first) p.move_to(px, py); else p.line_to(px, py);
            first = false;
          }
          p.close();
        }
      },
      panel.shape.value);
  if (p.empty() || !p.is_finite()) return std::nullopt;
  return p;
}

namespace {

struct Box {
  double x0, y0, x1, y1;
};

// The page-unit box that the target's pixels show under to_pixels.
std::optional<Box> visible_page_box(const PagePixmap& target, const Affine& to_pixels) {
  // Comes first because the inverse below divides by the determinant.
  if (!to_pixels.is_drawable()) return std::nullopt;
  const Affine& m = to_pixels;
  double det = m.xx * m.yy - m.yx * m.xy;
  Box b{INFINITY, INFINITY, -INFINITY, -INFINITY};
  for (double px : {0.0, double(target.width)})
    for (double py : {0.0, double(target.height)}) {
      double dx = px - m.x0, dy = py - m.y0;
      // The inverse of the matrix applied to one raster corner. At scale 2 the corner (60, 60)
      // gives 2 * 60 / 4 = 30 page units each way. All four corners are needed, since under a
      // rotation any of them can be the extreme one.
      double ux = (m.yy * dx - m.xy * dy) / det, uy = (m.xx * dy - m.yx * dx) / det;
      b = {std::min(b.x0, ux), std::min(b.y0, uy), std::max(b.x1, ux), std::max(b.y1, uy)};
    }
  return b;
}

// Dots outside the raster are never seen, so only rows and columns that reach it are built;
// beyond this count (a scale far below one pixel per dot) the pattern is left out.
constexpr double MAX_HALFTONE_DOTS = 1 << 20;
// Page units. Dots and rows both stand 12 apart, and odd rows are shifted by half a step.
constexpr float DOT_RADIUS = 2.2f, DOT_STEP = 12;

// Row k is centred at y + 6 + 12k. The visible box gives the first and last k worth building, an
// estimate of the dot count guards against runaway loops, and the loops then stop at the frame's
// edge. None means that there is nothing to paint or too much.
std::optional<PagePath> halftone_dots(float x, float y, float w, float h, const Box& seen) {
  // Visibility bounds the loops; the frame's own bounds are tested in f32 as the dots are made.
  const double margin = DOT_RADIUS + 1;
  const double left = seen.x0 - margin, right = seen.x1 + margin;
  const double k_lo = std::max(0.0, std::ceil((seen.y0 - margin - (double(y) + 6)) / DOT_STEP));
  const double k_hi = std::floor((seen.y1 + margin - (double(y) + 6)) / DOT_STEP);
  // Written as negations so that a not-a-number bound also ends here.
  if (!(k_hi >= k_lo) || !(right >= left)) return std::nullopt;
  // An upper estimate, not the exact count: a frame 24 high gives floor(18 / 12) + 1 = 2 as its
  // last index and so 3 rows, though the loop stops after 2, as 30 > 24.
  double rows = std::min(k_hi, std::floor((double(h) - 6) / DOT_STEP) + 1) - k_lo + 1;
  double columns =
      (std::min(right, double(x) + w) - std::max(left, double(x) + 6)) / DOT_STEP + 2;
  if (rows <= 0 || columns <= 0) return std::nullopt;
  // The bound on k_lo keeps the conversion to int64_t below defined.
  if (!(rows * columns <= MAX_HALFTONE_DOTS) || !(k_lo < 1e9)) return std::nullopt;
  const int64_t k_end = int64_t(std::min(k_hi, k_lo + rows));
  PagePath dots;
  for (int64_t k = int64_t(k_lo); k <= k_end; ++k) {
    float cy = y + 6 + DOT_STEP * float(k);
    if (!(cy <= y + h)) break;
    float start = x + (k % 2 == 0 ? 6.f : 12.f);
    // Skips straight to the first dot that can be seen, so a frame starting far to the left costs
    // no extra steps.
    double j_lo = std::max(0.0, std::ceil((left - start) / DOT_STEP));
    if (!(j_lo < 1e9)) break;
    for (int64_t j = int64_t(j_lo);; ++j) {
      float cx = start + DOT_STEP * float(j);
      if (!(cx <= x + w) || double(cx) > right) break;
      dots.add_circle(cx, cy, DOT_RADIUS);
    }
  }
  if (dots.empty()) return std::nullopt;
  return dots;
}

// 32 rays at equal angles, 11.25 degrees apart. They run from 0.18 of the frame's diagonal to a
// full diagonal from the centre; the corners are half a diagonal away, so the rays pass the frame
// on every side and the clip gives them their ends.
PagePath speed_lines(float x, float y, float w, float h) {
  float cx = x + w * 0.5f, cy = y + h * 0.5f, d = std::hypot(w, h);
  PagePath rays;
  for (int i = 0; i < 32; ++i) {
    float a = float(i) * 0.03125f * 2 * std::numbers::pi_v<float>;
    float ca = std::cos(a), sa = std::sin(a);
    rays.move_to(cx + 0.18f * d * ca, cy + 0.18f * d * sa);
    rays.line_to(cx + d * ca, cy + d * sa);
  }
  return rays;
}

// Computed as int and held at 0: 32 - 42 would otherwise wrap to 246 in a byte.
uint8_t darken(uint8_t c, int by) { return uint8_t(std::max(int(c) - by, 0)); }

}  // namespace

void draw_panel_fill(PagePixmap& target, const ComicPanel& panel, const Affine& to_pixels) {
  std::optional<PagePath> outline = panel_path(panel);
  if (!outline) return;
  Rgba8 fill = parse_hex_color(panel.fill_hex);
  fill_path(target, *outline, fill, to_pixels);

  float x = to_f32(panel.frame.origin.x), y = to_f32(panel.frame.origin.y);
  float w = to_f32(panel.frame.size.width), h = to_f32(panel.frame.size.height);
  switch (panel.pattern_fill) {
    case PanelPattern::None:
      return;
    case PanelPattern::Halftone: {
      std::optional<Box> seen = visible_page_box(target, to_pixels);
      std::optional<PagePath> dots = seen ? halftone_dots(x, y, w, h, *seen) : std::nullopt;
      if (!dots) return;
      PixmapCanvas canvas(target);
      if (!clip_to_path(canvas.cr(), *outline, to_pixels)) return;
      // Drops any path left on the context, so that the fill covers the dots and nothing else.
      cairo_new_path(canvas.cr());
      add_path_to_cairo(canvas.cr(), *dots);
      set_source_rgba8(canvas.cr(), HALFTONE_DOT_COLOR);
      cairo_fill(canvas.cr());
      return;
    }
    case PanelPattern::Speedlines: {
      PagePath rays = speed_lines(x, y, w, h);
      // The diagonal of a huge but finite frame can still overflow f32.
      if (!rays.is_finite()) return;
      PixmapCanvas canvas(target);
      if (!clip_to_path(canvas.cr(), *outline, to_pixels)) return;
      cairo_t* cr = canvas.cr();
      cairo_new_path(cr);
      add_path_to_cairo(cr, rays);
      cairo_set_line_width(cr, 1.5);
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr, MITER_LIMIT);
      set_source_rgba8(cr, SPEEDLINE_COLOR);
      cairo_stroke(cr);
      return;
    }
    case PanelPattern::Gradient: {
      // The width is not tested because the gradient runs along y alone.
      if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(h)) return;
      cairo_pattern_t* g = cairo_pattern_create_linear(x, y, x, double(y) + h);
      cairo_pattern_set_extend(g, CAIRO_EXTEND_PAD);
      add_color_stop_rgba8(g, 0, {fill.r, fill.g, fill.b, 255});
      // Blue is darkened least, so the lower edge turns slightly cooler as well as darker.
      add_color_stop_rgba8(g, 1, {darken(fill.r, 42), darken(fill.g, 36), darken(fill.b, 24), 255});
      fill_path(target, *outline, g, to_pixels);
      // Drops the reference that cairo_pattern_create_linear returned; without it each gradient
      // panel would leak a pattern.
      cairo_pattern_destroy(g);
      return;
    }
  }
}

// Gathers all outlines into one path and fills it once, so a single mask covers the whole page.
// Panels without an outline are skipped, and the mask is not allocated when none is left.
std::optional<CoverageMask> panels_clip_mask(std::span<const ComicPanel> panels, uint32_t width,
                                             uint32_t height, float scale) {
  PagePath all;
  for (const ComicPanel& panel : panels)
    if (std::optional<PagePath> p = panel_path(panel)) all.append(*p);
  if (all.empty()) return std::nullopt;
  std::optional<CoverageMask> mask = CoverageMask::create(width, height);
  if (!mask) return std::nullopt;
  fill_path_into_mask(*mask, all, Affine::scale(scale));
  return mask;
}

}  // namespace vx
