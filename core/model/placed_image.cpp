/*
 * Bounds stored values for drawing; NaN is tested first because clamp's comparisons would let it
 * through.
 */
#include "core/model/placed_image.h"

#include <algorithm>
#include <cmath>

namespace vx {

double drawn_opacity(const ComicPlacedImage& img) {
  return std::isnan(img.opacity) ? 0.0 : std::clamp(img.opacity, 0.0, 1.0);
}

double drawn_zoom(const ComicPlacedImage& img) {
  return std::isnan(img.zoom) ? 1.0 : std::clamp(img.zoom, 0.2, 5.0);
}

}  // namespace vx
