// Glyph coverage: outlines flattened to lines, each line adding its signed area to the cells it
// crosses; the coverage of a cell is the running sum along its row.
#include <algorithm>
#include <cmath>

#include "core/export/lettering.h"

namespace vx {
namespace {

// Keeps far-off positions representable while leaving every pixel index exact.
int64_t to_i64(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -4.0e15, 4.0e15));
}

// Flattening tolerance in pixels: well under what 8-bit coverage can show.
constexpr float FLATNESS = 0.05f;
constexpr int MAX_CURVE_SEGMENTS = 256;

class Accumulator {
 public:
  explicit Accumulator(GlyphCoverage& c) : c_(c) {}

  // A line in cell coordinates. Parts left of column 0 or right of the last column are pressed
  // onto that edge (as vertical lines there): cells inside see the same winding and area as
  // with the whole box, so clipping changes nothing inside the window.
  void line(float x0, float y0, float x1, float y1) {
    const float w = static_cast<float>(c_.columns);
    float xs[2] = {0, w};
    // Split where the line crosses x = 0 and x = w, in order along the line.
    float ts[2];
    int n = 0;
    for (float edge : xs)
      if ((x0 < edge) != (x1 < edge) && x0 != x1) {
        float t = (edge - x0) / (x1 - x0);
        if (t > 0 && t < 1) ts[n++] = t;
      }
    if (n == 2 && ts[0] > ts[1]) std::swap(ts[0], ts[1]);
    float px = x0, py = y0;
    for (int i = 0; i <= n; ++i) {
      float qx = i < n ? x0 + (x1 - x0) * ts[i] : x1;
      float qy = i < n ? y0 + (y1 - y0) * ts[i] : y1;
      clipped(std::clamp(px, 0.0f, w), py, std::clamp(qx, 0.0f, w), qy);
      px = qx;
      py = qy;
    }
  }

 private:
  void clipped(float x0, float y0, float x1, float y1) {
    if (!(y0 != y1)) return;  // also skips NaN
    float dir = 1;
    if (y0 > y1) {
      std::swap(x0, x1);
      std::swap(y0, y1);
      dir = -1;
    }
    const float w = static_cast<float>(c_.columns);
    const float dxdy = (x1 - x0) / (y1 - y0);
    float x = x0;
    if (y0 < 0) x -= y0 * dxdy;
    const int64_t row_begin = std::max<int64_t>(0, static_cast<int64_t>(std::floor(y0)));
    const int64_t row_end = std::min<int64_t>(c_.rows, static_cast<int64_t>(std::ceil(y1)));
    for (int64_t row = row_begin; row < row_end; ++row) {
      float* cells = c_.cells.data() + row * c_.stride;
      const float fy = static_cast<float>(row);
      const float dy = std::min(fy + 1, y1) - std::max(fy, y0);
      const float xnext = x + dxdy * dy;
      const float d = dy * dir;
      float xa = std::clamp(std::min(x, xnext), 0.0f, w);
      float xb = std::clamp(std::max(x, xnext), 0.0f, w);
      const float xa_floor = std::floor(xa);
      const int64_t ia = static_cast<int64_t>(xa_floor);
      const int64_t ib = static_cast<int64_t>(std::ceil(xb));
      if (ib <= ia + 1) {
        // Within one cell: split d between it and the next by the mean x.
        const float mid = 0.5f * (x + xnext) - xa_floor;
        cells[ia] += d - d * mid;
        cells[ia + 1] += d * mid;
      } else {
        // Across cells: the area left of the line in each, as a trapezoid sum.
        const float s = 1.0f / (xb - xa);
        const float fa = xa - xa_floor;
        const float first = 0.5f * s * (1 - fa) * (1 - fa);
        const float fb = xb - static_cast<float>(ib) + 1;
        const float last = 0.5f * s * fb * fb;
        cells[ia] += d * first;
        if (ib == ia + 2) {
          cells[ia + 1] += d * (1 - first - last);
        } else {
          const float second = s * (1.5f - fa);
          cells[ia + 1] += d * (second - first);
          for (int64_t i = ia + 2; i < ib - 1; ++i) cells[i] += d * s;
          const float before_last = second + static_cast<float>(ib - ia - 3) * s;
          cells[ib - 1] += d * (1 - before_last - last);
        }
        cells[ib] += d * last;
      }
      x = xnext;
    }
  }

  GlyphCoverage& c_;
};

int curve_segments(float deviation) {
  if (!(deviation > FLATNESS)) return 1;
  float n = std::ceil(std::sqrt(deviation / FLATNESS));
  return n < MAX_CURVE_SEGMENTS ? static_cast<int>(n) : MAX_CURVE_SEGMENTS;
}

}  // namespace

GlyphCoverage rasterize_glyph_outline(const GlyphOutline& outline, float k, float pen_x,
                                      float baseline_y, const GlyphTarget& target) {
  GlyphCoverage cov;
  if (!std::isfinite(k) || !std::isfinite(pen_x) || !std::isfinite(baseline_y)) return cov;
  const float tx = std::trunc(pen_x), fx = pen_x - tx;
  const float ty = std::trunc(baseline_y), fy = baseline_y - ty;
  const int64_t ix = to_i64(tx), iy = to_i64(ty);
  const int64_t left = ix + to_i64(std::floor(fx + k * outline.x_min));
  const int64_t right = ix + to_i64(std::ceil(fx + k * outline.x_max));
  const int64_t top = iy + to_i64(std::floor(fy - k * outline.y_max));
  const int64_t bottom = iy + to_i64(std::ceil(fy - k * outline.y_min));

  // The cells whose destination can fall on the raster: the raster itself, or the box of the
  // raster turned back about the rotation centre.
  const double W = target.width, H = target.height;
  double vl = 0, vt = 0, vr = W, vb = H;
  if (target.rotate) {
    vl = vt = INFINITY;
    vr = vb = -INFINITY;
    for (double px : {-1.0, W + 1})
      for (double py : {-1.0, H + 1}) {
        double dx = px - target.cx, dy = py - target.cy;
        double sx = target.cx + dx * target.cos + dy * target.sin;
        double sy = target.cy - dx * target.sin + dy * target.cos;
        vl = std::min(vl, sx), vr = std::max(vr, sx);
        vt = std::min(vt, sy), vb = std::max(vb, sy);
      }
    vl = std::floor(vl) - 1, vt = std::floor(vt) - 1, vr = std::ceil(vr) + 1, vb = std::ceil(vb) + 1;
  }
  const int64_t wl = std::max(left, to_i64(vl)), wr = std::min(right, to_i64(vr));
  const int64_t wt = std::max(top, to_i64(vt)), wb = std::min(bottom, to_i64(vb));
  if (wl >= wr || wt >= wb) return cov;

  cov.left = wl;
  cov.top = wt;
  cov.columns = static_cast<uint32_t>(wr - wl);
  cov.rows = static_cast<uint32_t>(wb - wt);
  cov.stride = cov.columns + 2;
  cov.cells.assign(static_cast<size_t>(cov.stride) * cov.rows, 0.0f);

  // Cell coordinates of a font-unit point.
  const float ox = static_cast<float>(ix - wl) + fx, oy = static_cast<float>(iy - wt) + fy;
  auto X = [&](float x) { return ox + k * x; };
  auto Y = [&](float y) { return oy - k * y; };

  Accumulator acc(cov);
  float sx = 0, sy = 0, cx = 0, cy = 0;  // contour start and current point, cell coordinates
  bool open = false;
  for (const auto& cmd : outline.commands) {
    switch (cmd.verb) {
      case GlyphOutline::Verb::Move:
        if (open && (cx != sx || cy != sy)) acc.line(cx, cy, sx, sy);
        sx = cx = X(cmd.x[0]);
        sy = cy = Y(cmd.y[0]);
        open = true;
        break;
      case GlyphOutline::Verb::Line: {
        float nx = X(cmd.x[0]), ny = Y(cmd.y[0]);
        acc.line(cx, cy, nx, ny);
        cx = nx, cy = ny;
        break;
      }
      case GlyphOutline::Verb::Quad: {
        float ax = X(cmd.x[0]), ay = Y(cmd.y[0]), bx = X(cmd.x[1]), by = Y(cmd.y[1]);
        // Chord error after n pieces is at most |p0 - 2 p1 + p2| / (4 n^2).
        float dev = std::hypot(cx - 2 * ax + bx, cy - 2 * ay + by) * 0.25f;
        int n = curve_segments(dev);
        float px = cx, py = cy;
        for (int i = 1; i <= n; ++i) {
          float t = static_cast<float>(i) / n, u = 1 - t;
          float qx = i == n ? bx : u * u * cx + 2 * u * t * ax + t * t * bx;
          float qy = i == n ? by : u * u * cy + 2 * u * t * ay + t * t * by;
          acc.line(px, py, qx, qy);
          px = qx, py = qy;
        }
        cx = bx, cy = by;
        break;
      }
      case GlyphOutline::Verb::Cubic: {
        float ax = X(cmd.x[0]), ay = Y(cmd.y[0]), bx = X(cmd.x[1]), by = Y(cmd.y[1]);
        float ex = X(cmd.x[2]), ey = Y(cmd.y[2]);
        // Chord error after n pieces is at most 3/4 max|p(i) - 2 p(i+1) + p(i+2)| / n^2.
        float d1 = std::hypot(cx - 2 * ax + bx, cy - 2 * ay + by);
        float d2 = std::hypot(ax - 2 * bx + ex, ay - 2 * by + ey);
        int n = curve_segments(0.75f * std::max(d1, d2));
        float px = cx, py = cy;
        for (int i = 1; i <= n; ++i) {
          float t = static_cast<float>(i) / n, u = 1 - t;
          float qx = i == n ? ex : u * u * u * cx + 3 * u * u * t * ax + 3 * u * t * t * bx + t * t * t * ex;
          float qy = i == n ? ey : u * u * u * cy + 3 * u * u * t * ay + 3 * u * t * t * by + t * t * t * ey;
          acc.line(px, py, qx, qy);
          px = qx, py = qy;
        }
        cx = ex, cy = ey;
        break;
      }
      case GlyphOutline::Verb::Close:
        if (open && (cx != sx || cy != sy)) acc.line(cx, cy, sx, sy);
        cx = sx, cy = sy;
        open = false;
        break;
    }
  }
  if (open && (cx != sx || cy != sy)) acc.line(cx, cy, sx, sy);
  return cov;
}

namespace {

// Blends one pixel of coverage `cover` (0..1) into premultiplied RGBA8.
struct GlyphPainter {
  GlyphTarget& t;
  float alpha, cr, cg, cb;
  explicit GlyphPainter(GlyphTarget& target)
      : t(target), alpha(target.color.a / 255.0f), cr(target.color.r), cg(target.color.g), cb(target.color.b) {}
  static uint8_t channel(float v) { return static_cast<uint8_t>(std::clamp(std::round(v), 0.0f, 255.0f)); }
  void paint(size_t x, size_t y, float cover) const {
    uint8_t* p = t.pixels + (y * t.width + x) * 4;
    const float a = std::min(alpha * cover, 1.0f), keep = 1 - a;
    const uint8_t r = channel(keep * p[0] + a * cr), g = channel(keep * p[1] + a * cg);
    const uint8_t b = channel(keep * p[2] + a * cb), na = channel(keep * p[3] + a * 255);
    // Premultiplied pixels never hold a channel above their alpha.
    if (na < r || na < g || na < b) return;
    p[0] = r, p[1] = g, p[2] = b, p[3] = na;
  }
};

// A turned glyph is sampled, not scattered: every target pixel near the turned box looks up
// the unturned coverage at its centre turned back (bilinear), so no pixel inside a letter is
// missed and edges stay smooth.
void blend_turned_coverage(const GlyphCoverage& c, GlyphTarget& t, const GlyphPainter& painter) {
  if (!std::isfinite(t.cx) || !std::isfinite(t.cy) || !std::isfinite(t.sin) || !std::isfinite(t.cos)) return;
  // Resolved coverage with a border of empty cells, so that every bilinear tap is in bounds.
  const size_t cols = size_t{c.columns} + 2, rows = size_t{c.rows} + 2;
  std::vector<float> cover(cols * rows, 0.0f);
  for (uint32_t row = 0; row < c.rows; ++row) {
    const float* cells = c.cells.data() + static_cast<size_t>(row) * c.stride;
    float* out = cover.data() + (row + 1) * cols + 1;
    float sum = 0;
    for (uint32_t col = 0; col < c.columns; ++col) out[col] = std::min(std::fabs(sum += cells[col]), 1.0f);
  }
  // The turned box of the cells, in target pixels.
  const double W = t.width, H = t.height;
  double xl = INFINITY, xr = -INFINITY, yt = INFINITY, yb = -INFINITY;
  for (double px : {double(c.left), double(c.left) + c.columns})
    for (double py : {double(c.top), double(c.top) + c.rows}) {
      const double dx = px - t.cx, dy = py - t.cy;
      const double qx = t.cx + dx * t.cos - dy * t.sin, qy = t.cy + dx * t.sin + dy * t.cos;
      xl = std::min(xl, qx), xr = std::max(xr, qx), yt = std::min(yt, qy), yb = std::max(yb, qy);
    }
  const int64_t x0 = to_i64(std::max(0.0, std::floor(xl) - 1)), x1 = to_i64(std::min(W, std::ceil(xr) + 1));
  const int64_t y0 = to_i64(std::max(0.0, std::floor(yt) - 1)), y1 = to_i64(std::min(H, std::ceil(yb) + 1));
  // Whole and fractional parts of the centre kept apart, so a glyph lands on the same pixels
  // wherever the raster's edges cut it.
  const float cxf = std::floor(t.cx), cyf = std::floor(t.cy);
  const float fx = t.cx - cxf, fy = t.cy - cyf;
  const int64_t col_of_centre = to_i64(cxf) - c.left, row_of_centre = to_i64(cyf) - c.top;
  for (int64_t y = y0; y < y1; ++y) {
    const float Y = static_cast<float>(y - to_i64(cyf)) + (0.5f - fy);
    for (int64_t x = x0; x < x1; ++x) {
      const float X = static_cast<float>(x - to_i64(cxf)) + (0.5f - fx);
      // The pixel centre turned back, relative to the cell centres.
      const float sx = X * t.cos + Y * t.sin + fx - 0.5f;
      const float sy = -X * t.sin + Y * t.cos + fy - 0.5f;
      const float ix = std::floor(sx), iy = std::floor(sy);
      const int64_t col = to_i64(ix) + col_of_centre, row = to_i64(iy) + row_of_centre;
      if (col < -1 || row < -1 || col >= int64_t{c.columns} || row >= int64_t{c.rows}) continue;
      const float wx = sx - ix, wy = sy - iy;
      const float* top = cover.data() + static_cast<size_t>(row + 1) * cols + static_cast<size_t>(col + 1);
      const float* bottom = top + cols;
      const float v = (top[0] * (1 - wx) + top[1] * wx) * (1 - wy) + (bottom[0] * (1 - wx) + bottom[1] * wx) * wy;
      if (v <= 0.01f) continue;
      painter.paint(static_cast<size_t>(x), static_cast<size_t>(y), v);
    }
  }
}

}  // namespace

void blend_glyph_coverage(const GlyphCoverage& coverage, GlyphTarget& t) {
  if (!t.pixels || t.color.a == 0) return;
  const GlyphPainter painter(t);
  if (t.rotate) {
    blend_turned_coverage(coverage, t, painter);
    return;
  }
  for (uint32_t row = 0; row < coverage.rows; ++row) {
    const float* cells = coverage.cells.data() + static_cast<size_t>(row) * coverage.stride;
    const int64_t y = coverage.top + row;
    float sum = 0;
    for (uint32_t col = 0; col < coverage.columns; ++col) {
      sum += cells[col];
      const float cover = std::fabs(sum);
      if (cover <= 0.01f) continue;
      const int64_t x = coverage.left + col;
      if (x < 0 || y < 0 || x >= t.width || y >= t.height) continue;
      painter.paint(static_cast<size_t>(x), static_cast<size_t>(y), cover);
    }
  }
}

void draw_glyph(GlyphTarget& target, const Font& font, char32_t ch, float size, float pen_x,
                float baseline_y) {
  if (is_lettering_whitespace(ch)) return;
  GlyphOutline outline;
  if (!font.outline(font.glyph_index(ch), outline)) return;
  const float k = size / font.height();
  GlyphCoverage coverage = rasterize_glyph_outline(outline, k, pen_x, baseline_y, target);
  blend_glyph_coverage(coverage, target);
}

}  // namespace vx
