// core/drawing/page_path.h: vector outlines in page units, coverage masks, and their filling and
// stroking through cairo.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include <cairo.h>

#include "core/drawing/page_pixmap.h"
#include "core/model/color.h"

namespace vx {

// ---- Path ----

// An outline of sub-paths, f32 like all stroke and panel geometry. Built once and replayed into
// any cairo context under any transform.
struct PagePath {
  enum class Verb : uint8_t { Move, Line, Quad, Cubic, Close };
  std::vector<Verb> verbs;
  std::vector<float> coords;  // x, y pairs: 1 per Move/Line, 2 per Quad, 3 per Cubic

  void move_to(float x, float y);
  void line_to(float x, float y);
  void quad_to(float cx, float cy, float x, float y);
  void cubic_to(float c1x, float c1y, float c2x, float c2y, float x, float y);
  void close();
  void add_rect(float x, float y, float w, float h);     // clockwise on screen
  // Clockwise, with one quadratic curve per corner of radius r.
  void add_rounded_rect(float x, float y, float w, float h, float r);
  void add_oval(float x, float y, float w, float h);     // inscribed in the box
  void add_circle(float cx, float cy, float r);
  void append(const PagePath& other);

  bool empty() const { return verbs.empty(); }
  bool is_finite() const;  // every coordinate
};

// An affine map from page units to pixels, as cairo_matrix_t: x' = xx x + xy y + x0.
struct Affine {
  double xx = 1, yx = 0, xy = 0, yy = 1, x0 = 0, y0 = 0;
  static Affine scale(double s) { return {s, 0, 0, s, 0, 0}; }
  bool is_drawable() const;  // finite and invertible
};

// Replays the path into cr's current user space (quadratics become exact cubics). Cairo keeps
// device coordinates in 24.8 fixed point and wraps beyond about 8 million pixels, so every
// coordinate is first clamped to the user-space box whose image under cr's matrix stays within
// MAX_DEVICE_COORD: only geometry millions of pixels off the raster is moved.
constexpr double MAX_DEVICE_COORD = 1 << 22;
void add_path_to_cairo(cairo_t* cr, const PagePath& path);

// ---- Coverage mask ----

// One 8-bit coverage value per pixel (0 outside, 255 fully inside). Rows are padded to cairo's
// A8 stride so cairo can draw into the bytes in place.
struct CoverageMask {
  uint32_t width = 0, height = 0;
  uint32_t stride = 0;        // bytes per row, at least width
  std::vector<uint8_t> data;  // stride * height bytes, all 0 when made

  // None for a zero side, a side beyond MAX_PIXMAP_SIDE or memory that cannot be had.
  static std::optional<CoverageMask> create(uint32_t width, uint32_t height);
  uint8_t at(uint32_t x, uint32_t y) const { return data[size_t(y) * stride + x]; }
};

// ---- Drawing: anti-aliased, non-zero winding, source-over ----

// Stroke settings of every outline the engine strokes: butt caps, miter joins, limit 4, no dash.
constexpr double MITER_LIMIT = 4;

// Each draws nothing when the path is empty or not finite or the transform is not drawable.
void fill_path(PagePixmap& target, const PagePath& path, Rgba8 straight, const Affine& to_pixels);
void fill_path(PagePixmap& target, const PagePath& path, cairo_pattern_t* paint,
               const Affine& to_pixels);  // paint in page units
void stroke_path(PagePixmap& target, const PagePath& path, Rgba8 straight, double width,
                 const Affine& to_pixels);
void fill_path_into_mask(CoverageMask& mask, const PagePath& path, const Affine& to_pixels);

// Sets the clip of cr to the path (in page units under to_pixels), anti-aliased: drawing that
// follows is cut to it as by a coverage mask of the path. False when nothing could be drawn.
bool clip_to_path(cairo_t* cr, const PagePath& path, const Affine& to_pixels);

}  // namespace vx
