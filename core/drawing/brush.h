// core/drawing/brush.h: the brush engine. Turns one stored stroke into pixels: a trail of round
// dabs along its points, sized by size, pressure, taper and (fountain) direction, gathered into
// one path whose union is painted once, so a stroke has one even opacity however densely its
// dabs overlap.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/model/color.h"
#include "core/model/stroke.h"

namespace vx {

// ---- Jitter ----

// The pencil and crayon scatter of one stroke: a linear congruential generator, so the same
// stroke drawn with the same seed always scatters the same way. One state serves all dabs of one
// stroke, in the order they are made.
struct DabJitter {
  uint64_t state = 0;

  static DabJitter seeded(uint64_t seed);  // state = seed ^ 0x9E3779B9
  float next();                            // one step; (state mod 65536) / 65536, in [0, 1)
  void skip(uint64_t steps);               // as `steps` calls of next(), in O(log steps)
};

// ---- Dab paths ----

struct DabCircle {
  float cx = 0, cy = 0, r = 0;  // pixels
  bool operator==(const DabCircle&) const = default;
};

// The raster a path will be filled into; circles that cannot touch it are left out.
struct DabWindow {
  uint32_t width = 0, height = 0;  // pixels
};

// The circles of one stroke, all with the same orientation, so that filling them together with
// the non-zero rule covers their union exactly once.
struct DabPath {
  std::vector<DabCircle> circles;
  std::optional<DabWindow> window;  // none: keep every drawable circle

  // Leaves out a circle whose box is not finite or not ordered, or lies off the window.
  void add_circle(float cx, float cy, float r);
};

// Adds the circles of one dab centred at (x, y) with the given radius (page units), scaled to
// pixels and never under 0.35 pixel; advances the jitter as the tip requires.
void stamp_brush_dab(DabPath& path, float x, float y, float radius, BrushTip tip, float scale,
                     DabJitter& jitter);

// Every dab of the stroke in drawing order; dabs off the window are skipped cheaply but still
// advance the jitter, so the circles kept are exactly those an unbounded path would hold there.
DabPath stroke_dab_path(const VectorStroke& stroke, float scale, uint64_t seed,
                        std::optional<DabWindow> window);

// ---- Painting ----

// Share of the colour's alpha each tip lays down; the eraser ignores it.
float tip_opacity_factor(BrushTip tip);

struct StrokePaint {
  Rgba8 color;          // straight
  cairo_operator_t op;  // over, multiply (marker) or clear (eraser)
};

// The stroke's colour and blend: alpha = colour alpha x clamp(opacity x tip factor, 0.02, 1).
StrokePaint stroke_paint(const VectorStroke& stroke);

// Paints the union of all circles once, anti-aliased, with the paint's colour and operator; an
// empty path draws nothing. Our own scanline rasteriser: coverage is sampled on 8 rows per pixel
// row and measured exactly (to 1/256 pixel) along each, over the union's box only. Buffers are
// kept per thread from call to call.
void fill_dab_path(PagePixmap& target, const DabPath& path, const StrokePaint& paint);

// The same paint as one non-zero fill of a cairo path of the circles: many times slower, kept as
// the reference that fill_dab_path is tested against.
void fill_dab_path_slow(PagePixmap& target, const DabPath& path, const StrokePaint& paint);

// The coverage fill_dab_path would lay on a raster of this size, kept so that one path can be
// composited onto several rasters without being rasterised again.
struct DabCoverage {
  struct Run {
    int from, end;  // columns of the box, [from, end)
    uint32_t mask;  // where its alpha bytes start in `mask`
  };
  uint32_t raster_width = 0, raster_height = 0;
  int x0 = 0, y0 = 0, width = 0, height = 0;  // the box on the raster
  std::vector<uint32_t> row_runs;             // box row y has runs [row_runs[y], row_runs[y + 1])
  std::vector<Run> runs;
  std::vector<uint8_t> mask;
};

DabCoverage dab_path_coverage(const DabPath& path, uint32_t width, uint32_t height);
// The same with each circle's intervals worked out one sample row at a time: the reference the
// vector loops are tested against.
DabCoverage dab_path_coverage_scalar(const DabPath& path, uint32_t width, uint32_t height);

// Exactly what fill_dab_path(target, path, paint) does, for a target of the coverage's size
// (other sizes are left alone).
void composite_dab_coverage(PagePixmap& target, const DabCoverage& coverage,
                            const StrokePaint& paint);

// Draws the stroke onto the target at `scale` pixels per page unit. Callers pass the stroke's
// position in its list plus 17 as seed (plus 99 for mask strokes). Cannot fail.
void draw_stroke(PagePixmap& target, const VectorStroke& stroke, float scale, uint64_t seed);

// Stroke coverages kept through one page render, for strokes drawn onto several rasters of one
// size (a layer's fill source and its own raster): draw() gives exactly what draw_stroke does.
// Keyed by the stroke's address, so the strokes must outlive the cache unchanged. Coverages
// beyond the byte budget are drawn without being kept.
class StrokeCoverageCache {
 public:
  explicit StrokeCoverageCache(size_t byte_budget = size_t(64) << 20) : budget_(byte_budget) {}
  void draw(PagePixmap& target, const VectorStroke& stroke, float scale, uint64_t seed);

 private:
  using Key = std::tuple<const VectorStroke*, uint64_t, uint32_t, uint32_t, uint32_t>;
  std::map<Key, DabCoverage> kept_;
  size_t budget_, used_ = 0;
};

}  // namespace vx
