// core/export/decode_image.h: picture file bytes to straight RGBA, and premultiplied rasters
// back to straight colour.
//
// [SECTION] Records
// [SECTION] Decoding
// [SECTION] Limits
// [SECTION] Straight colour from premultiplied pixels
//
// Everything here is pure and thread-safe (decode_picture_bytes starts a helper process): no
// state, no logging; hostile input gives an error text, never a crash, and no buffer is sized
// from a header before the header is checked.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "core/model/result.h"

namespace vx {

// [SECTION] Records

// A picture in straight (not premultiplied) colour. Owns its pixels; copied whole.
struct DecodedImage {
  uint32_t width = 0;           // pixels
  uint32_t height = 0;          // pixels
  std::vector<uint8_t> pixels;  // exactly width * height * 4 bytes: R, G, B, A, top row first

  bool operator==(const DecodedImage&) const = default;
};

// [SECTION] Decoding
// Each reader returns the picture or one error text naming what was wrong.

// Tries, in order, the raster reader, the PSD composite reader (psd_composite.h) and the SVG
// reader, and returns the first success. On failure the text is that of the reader the bytes
// were meant for: raster or PSD when the leading bytes say so, else the SVG reader's.
Result<DecodedImage> decode_image_bytes(std::span<const uint8_t> bytes);
// Its text for bytes that no reader recognises.
inline constexpr const char* NOT_A_PICTURE = "Not a PNG, JPEG, WebP, BMP, PSD or SVG picture";
// The same with the SVG reader in the render helper process under its budget of time and
// memory (render_worker.h): for the pictures of a book, whose drawings may be hostile.
Result<DecodedImage> decode_picture_bytes(std::span<const uint8_t> bytes);

// PNG, JPEG, WebP or BMP, told apart by their leading bytes and converted to 8-bit RGBA:
// grey spread to R, G and B, a missing alpha made 255, 16-bit samples scaled to 8 bits.
Result<DecodedImage> decode_raster_image(std::span<const uint8_t> bytes);

// An SVG (or gzip-compressed SVG) drawing at 96 dpi, rastered at its own size rounded and
// clamped on each side to SVG_MIN_SIDE..SVG_MAX_SIDE (stretched to fit); a drawing with no
// size of its own counts as 100 x 100. External files are never loaded.
Result<DecodedImage> decode_svg_image(std::span<const uint8_t> bytes);

// [SECTION] Limits

// A raster file's decoded RGBA must fit 512 MiB; each side is also bounded so that tall
// webtoon strips still load. Checked from the header before anything is allocated.
constexpr uint32_t RASTER_MAX_SIDE = 65535;
constexpr uint64_t RASTER_MAX_PIXELS = uint64_t{1} << 27;  // 512 MiB of RGBA

constexpr uint32_t SVG_MIN_SIDE = 64;
constexpr uint32_t SVG_MAX_SIDE = 2048;

// [SECTION] Straight colour from premultiplied pixels
// Per pixel: alpha 0 gives (0, 0, 0, 0); alpha 255 is copied; otherwise each colour byte
// becomes trunc(min(c / (a / 255), 255)) in single precision and alpha is kept.

// Premultiplied RGBA8 bytes (a whole number of pixels) to straight RGBA8 in the same order.
std::vector<uint8_t> unpremultiply_rgba(std::span<const uint8_t> premultiplied);

// A cairo ARGB32 raster (native-endian premultiplied words, rows `stride` bytes apart) to
// width * height * 4 straight RGBA bytes written to `out`.
void argb32_to_straight_rgba(const uint8_t* data, uint32_t width, uint32_t height, size_t stride,
                             uint8_t* out);

// One colour byte, computed directly; the converters above use a table built from this.
uint8_t unpremultiply_channel(uint8_t c, uint8_t a);

}  // namespace vx
