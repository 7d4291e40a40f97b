// core/export/place_image.h: pictures from encoded file bytes, fitted into a box on a raster.
// Used for the page background, placed pictures, balloon pictures and stored layer pictures.
#pragma once
#include <cstdint>
#include <optional>
#include <span>

#include "core/drawing/page_path.h"
#include "core/drawing/page_pixmap.h"
#include "core/model/result.h"

namespace vx {

// The picture of the file bytes as a premultiplied raster of its own size, its alpha first
// scaled by opacity (0..1). None when the bytes do not decode, a side is 0 or the picture is
// too large for a raster.
// SVG drawings are drawn by the render helper under its budget (decode_picture_bytes).
std::optional<PagePixmap> picture_pixmap(std::span<const uint8_t> file_bytes, float opacity = 1);
// The same, with the reason when there is no picture (the decoder's text).
Result<PagePixmap> picture_pixmap_or_reason(std::span<const uint8_t> file_bytes, float opacity = 1);

// Decodes the bytes and draws the picture centred in the box (pixels), scaled by zoom times its
// fit: whole inside the box without a mask (contain), covering the box with one (cover, the mask
// cuts the excess), then shifted by the pan (pixels). Bilinear, source-over, opacity clamped to
// 0..1. mask, if given, is a coverage mask of the target's size. Bytes that are no picture
// draw nothing.
void draw_image_in_rect(PagePixmap& target, std::span<const uint8_t> file_bytes, float x, float y,
                        float width, float height, float opacity, const CoverageMask* mask,
                        float zoom, float pan_x, float pan_y);

// The same for a picture already decoded by picture_pixmap() at the opacity wanted.
void draw_picture_in_rect(PagePixmap& target, const PagePixmap& picture, float x, float y,
                          float width, float height, const CoverageMask* mask, float zoom,
                          float pan_x, float pan_y);

}  // namespace vx
