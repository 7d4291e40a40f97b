// core/drawing/layer_composite.h: drawing a whole layer raster onto the page (or onto another
// layer) at the origin, with an opacity, a blend mode and an optional coverage mask.
//
// Cairo's separable blend modes run through its generic per-pixel path, 10 to 20 times slower
// than its source-over; layers are composited for every page render, so this module has loops
// of its own that give cairo's results: the same formulas on premultiplied bytes, each rounding
// step where cairo has it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/drawing/page_path.h"
#include "core/drawing/page_pixmap.h"
#include "core/model/layer.h"

namespace vx {

// Where the source may show: one coverage byte per target pixel; pixels beyond its width or
// height count as 0. Views the bytes of a mask or raster that must outlive it.
struct CompositeMask {
  const uint8_t* bytes = nullptr;  // coverage of pixel (0, 0)
  size_t row_bytes = 0;
  uint32_t step = 1;               // 1 for a mask; 4 for the alpha bytes of an RGBA raster
  uint32_t width = 0, height = 0;

  static CompositeMask of(const CoverageMask& mask);
  // A raster's alpha: a layer clipped to the paint of the layer below.
  static CompositeMask alpha_of(const PagePixmap& raster);
};

// The opacity byte cairo would use for a paint with this alpha (clamped to 0..1, NaN gives 0).
uint8_t opacity_byte(double opacity);

// Draws source onto target with its top-left corner at the target's, over the area both
// cover: each source pixel is scaled by the opacity and the mask's coverage, then blended by
// the mode ("normal" is source-over). Nearest-neighbour, identity transform.
void composite_pixmap(PagePixmap& target, const PagePixmap& source, double opacity,
                      BlendMode mode, const CompositeMask* mask = nullptr);

// A box of pixels: columns [x0, x1), rows [y0, y1).
struct PixelBox {
  uint32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// composite_pixmap over the pixels of the box only: a page redrawn where it changed gets the
// bytes a whole composite would give there.
void composite_pixmap_in(PagePixmap& target, const PagePixmap& source, double opacity,
                         BlendMode mode, const CompositeMask* mask, PixelBox box);

// The same, one pixel at a time with the formulas written out: the reference the fast loops
// are tested against.
void composite_pixmap_slow(PagePixmap& target, const PagePixmap& source, double opacity,
                           BlendMode mode, const CompositeMask* mask = nullptr);

}  // namespace vx
