// core/export/decode_raster.h: the four raster file readers behind decode_raster_image.
//
// Each reader checks the declared size against RASTER_MAX_SIDE / RASTER_MAX_PIXELS, and
// against what the file could possibly hold, before it allocates the picture; every library
// error path is caught and turned into the reader's error text.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/export/decode_image.h"

namespace vx {

enum class RasterFormat { None, Png, Jpeg, WebP, Bmp };

// From the leading bytes alone; None for anything else.
RasterFormat sniff_raster_format(std::span<const uint8_t> bytes);

Result<DecodedImage> decode_png(std::span<const uint8_t> bytes);
Result<DecodedImage> decode_jpeg(std::span<const uint8_t> bytes);
Result<DecodedImage> decode_webp(std::span<const uint8_t> bytes);
Result<DecodedImage> decode_bmp(std::span<const uint8_t> bytes);

// Shared by the readers. The size check: "{Format}: picture size {w} x {h} is too large" or
// "... is empty". The allocation checks the size, then gives a zeroed w x h RGBA picture.
Status check_picture_size(const char* format, uint64_t width, uint64_t height);
Result<DecodedImage> allocate_picture(const char* format, uint64_t width, uint64_t height);

// The reader order of decode_image_bytes with the SVG reader given: decode_image_bytes (with
// librsvg in this process, in decode_svg.cpp) and decode_picture_bytes (with the render helper)
// live apart, so that a program using only the latter never loads librsvg.
using SvgReader = Result<DecodedImage> (*)(std::span<const uint8_t>);
Result<DecodedImage> decode_image_with(std::span<const uint8_t> bytes, SvgReader svg_reader);

}  // namespace vx
