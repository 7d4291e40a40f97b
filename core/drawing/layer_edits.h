// core/drawing/layer_edits.h: the layer edits the canvas and the inspector ask of the engine:
// lasso delete, the eyedropper and merge down. The callers take the undo snapshot.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/model/geometry.h"
#include "core/model/layer.h"
#include "core/model/page.h"
#include "core/model/result.h"

namespace vx {

// ---- Lasso ----
// The polygon is closed implicitly (last point to first); insideness is the even-odd count of
// edge crossings, in f64.

bool point_in_polygon(double x, double y, std::span<const CanvasPoint> polygon);

// Remove the strokes with a point inside / the fills with their seed inside; the rest keep
// their order. Return how many were removed.
size_t remove_strokes_inside_polygon(std::vector<VectorStroke>& strokes,
                                     std::span<const CanvasPoint> polygon);
size_t remove_patches_inside_polygon(std::vector<ColorPatch>& patches,
                                     std::span<const CanvasPoint> polygon);

// Both of the above on the layer's strokes and fills (mask strokes and the stored picture stay).
// A polygon of fewer than 3 points or a locked layer: 0, nothing changed.
uint64_t lasso_delete(ComicLayer& layer, std::span<const CanvasPoint> polygon);

// ---- Eyedropper ----

// The colour of a rendered page at (x, y) page units, mapped through the raster's actual size,
// as "#RRGGBB" (straight colour, alpha left out; "#FFFFFF" where the raster is clear). None
// off the raster or for a page side of 0 or less.
std::optional<std::string> pick_color(const PagePixmap& page_raster, double x, double y,
                                      double page_width, double page_height);

// ---- Merge down ----

// Flattens layer `upper_index` and the one below into the lower layer's stored picture (a PNG
// at one pixel per page unit holding both layers at their opacities), empties the lower layer's
// strokes, fills and mask strokes, sets its opacity to 1 and removes the upper layer. The lower
// layer keeps its other settings. On failure the page is left exactly as it was.
Status merge_layer_down(ComicPage& page, size_t upper_index);

// "PNG encode failed: {}" around the encoder's own text.
std::string png_encode_error(std::string_view encoder_error);

}  // namespace vx
