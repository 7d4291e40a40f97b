// core/drawing/fill_patch.h: flooding a paint-bucket fill record into a layer raster.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/model/stroke.h"

namespace vx {

// Pixels one patch may fill before its search stops: bounds the time and memory of a fill at
// high resolutions.
constexpr size_t FILL_PIXEL_CAP = 3'500'000;

// Finds the 4-connected region around the patch's seed (seedX, seedY times scale, moved into
// the raster) whose source pixels differ from the seed's by at most threshold * 255 in each
// premultiplied channel, and writes the premultiplied fill colour over it and over a one-pixel
// rim around it, replacing the target's pixels. When the region exceeds FILL_PIXEL_CAP only its
// first FILL_PIXEL_CAP pixels in breadth-first order from the seed (neighbours taken left,
// right, up, down) and their rim are written. source is only read; target and source are
// distinct rasters of the same size (nothing is drawn otherwise).
void fill_patch(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch, float scale);

// fill_patch that also sets written[i] to 1 for every pixel i (row-major) it writes; `written`
// holds a byte per pixel of the target. The fill reads no source pixel farther than one pixel
// from those, so a source that changes nowhere near them gives the same fill.
void fill_patch_marking(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                        float scale, std::vector<uint8_t>& written);

// The breadth-first search written out pixel by pixel: the reference fill_patch is tested against.
void fill_patch_slow(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                     float scale, size_t pixel_cap = FILL_PIXEL_CAP);

// fill_patch with another cap, so tests can reach the capped search on small rasters.
void fill_patch_capped(PagePixmap& target, const PagePixmap& source, const ColorPatch& patch,
                       float scale, size_t pixel_cap);

}  // namespace vx
