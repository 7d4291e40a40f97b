// core/export/decode_webp.cpp: still WebP (lossy or lossless, with or without alpha) to RGBA.
#include <webp/decode.h>

#include <fmt/format.h>

#include "core/export/decode_raster.h"

namespace vx {

namespace {

// The switch has no default; the return after it covers a status value outside the listed ones.
const char* webp_status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK: return "ok";
    case VP8_STATUS_OUT_OF_MEMORY: return "out of memory";
    case VP8_STATUS_INVALID_PARAM: return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR: return "damaged data";
    case VP8_STATUS_UNSUPPORTED_FEATURE: return "unsupported feature";
    case VP8_STATUS_SUSPENDED: return "suspended";
    case VP8_STATUS_USER_ABORT: return "aborted";
    case VP8_STATUS_NOT_ENOUGH_DATA: return "file is truncated";
  }
  return "unknown error";
}

// Each byte is widened before its shift, so a high byte of 0x80 or more never lands in the sign
// bit of an int. Needs four readable bytes.
uint32_t le32(const uint8_t* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

}  // namespace

// The size test comes first because le32 reads bytes 4 to 7. The sum is 64-bit, so a stated length
// near 2^32 cannot wrap round; bytes beyond the stated length are accepted.
Result<DecodedImage> decode_webp(std::span<const uint8_t> bytes) {
  // The RIFF header states the file's length; a shorter file is cut off.
  if (bytes.size() < 12 || uint64_t{le32(bytes.data() + 4)} + 8 > bytes.size())
    return fail("WebP: file is truncated");
  WebPBitstreamFeatures features;
  // Reads just the headers, giving the dimensions before any picture is allocated.
  const VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status != VP8_STATUS_OK) return fail(fmt::format("WebP: {}", webp_status_text(status)));
  if (features.has_animation) return fail("WebP: animations are not supported");
  auto image = allocate_picture("WebP", static_cast<uint32_t>(features.width),
                                static_cast<uint32_t>(features.height));
  if (!image) return image;
  const int stride = static_cast<int>(image->width * 4);
  // Decodes straight into the picture's pixels; a null return means failure, and the partly filled
  // picture is dropped.
  if (!WebPDecodeRGBAInto(bytes.data(), bytes.size(), image->pixels.data(), image->pixels.size(),
                          stride))
    return fail("WebP: damaged data");
  return image;
}

}  // namespace vx
