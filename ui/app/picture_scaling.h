// ui/app/picture_scaling.h: fitting pictures into thumbnail boxes.
#pragma once
#include <cstdint>
#include <utility>

#include "core/export/decode_image.h"

namespace vx {

// The largest size within box_w x box_h with the picture's aspect ratio: each side the
// rounded product with min(box_w / w, box_h / h), at least 1. w and h must be positive.
std::pair<uint32_t, uint32_t> fit_within(uint32_t w, uint32_t h, uint32_t box_w, uint32_t box_h);

// Each target pixel is the average of the source area it covers, weighted by alpha so that
// transparent pixels lend no colour; enlarging repeats pixels. Straight RGBA in and out.
DecodedImage scale_area_average(const DecodedImage& src, uint32_t width, uint32_t height);

}  // namespace vx
