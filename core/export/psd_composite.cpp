// core/export/psd_composite.cpp: header walk and the single pass over the composite planes.
#include "core/export/psd_composite.h"

#include <fmt/format.h>

#include <cstring>
#include <new>

namespace vx {

namespace {

// Big-endian reads; callers have checked that the field lies inside the data.
uint16_t be16(const uint8_t* p) { return static_cast<uint16_t>(p[0] << 8 | p[1]); }
uint32_t be32(const uint8_t* p) {
  // Widening each byte first keeps the top one out of an int's sign bit when it is shifted by 24.
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | uint32_t{p[3]};
}

constexpr size_t HEADER_SIZE = 26;  // signature through colour mode

}  // namespace

bool is_psd_file(std::span<const uint8_t> bytes) {
  return bytes.size() >= 4 && std::memcmp(bytes.data(), "8BPS", 4) == 0;
}

Result<DecodedImage> decode_psd_composite(std::span<const uint8_t> bytes) {
  if (!is_psd_file(bytes)) return fail("PSD: not a PSD file");
  const uint8_t* data = bytes.data();
  const uint64_t size = bytes.size();
  // The header and the colour-mode length field.
  if (size < HEADER_SIZE + 8) return fail("PSD: header is truncated");

  // The fields follow a 4-byte signature, a 2-byte version and 6 further bytes; height is stored
  // before width.
  const uint32_t channels = be16(data + 12);
  const uint32_t height = be32(data + 14);
  const uint32_t width = be32(data + 18);
  const uint32_t depth = be16(data + 22);
  const uint32_t mode = be16(data + 24);
  // This bound also limits the allocation below: 8192 x 8192 pixels take 268435456 bytes as RGBA.
  if (width < 1 || height < 1 || width > PSD_COMPOSITE_MAX_SIDE || height > PSD_COMPOSITE_MAX_SIDE)
    return fail(fmt::format("PSD: size {} x {} is outside 1 to {} pixels per side", width,
                            height, PSD_COMPOSITE_MAX_SIDE));
  if (channels < 3) return fail(fmt::format("PSD: {} channels, RGB needs at least 3", channels));
  if (depth != 8) return fail(fmt::format("PSD: depth {} is not supported, only 8", depth));
  if (mode != 3) return fail(fmt::format("PSD: colour mode {} is not RGB", mode));

  // Section lengths are u32, summed in 64 bits: no field can wrap an offset.
  const uint64_t mode_len = be32(data + 26);
  // 34 is the 26-byte header plus this length field and the next, so passing proves that the
  // resources length at 30 + mode_len can be read. The following check does the same for the
  // layers length.
  if (mode_len + 34 > size) return fail("PSD: colour-mode data runs past the end");
  const uint64_t resources_len = be32(data + 30 + mode_len);
  if (38 + mode_len + resources_len > size) return fail("PSD: image resources run past the end");
  const uint64_t layers_len = be32(data + 34 + mode_len + resources_len);
  // 38 is the header plus the three 4-byte length fields; the three section bodies add their own
  // lengths.
  const uint64_t compression_at = 38 + mode_len + resources_len + layers_len;
  if (compression_at + 2 > size) return fail("PSD: layer data runs past the end");
  const uint32_t compression = be16(data + compression_at);
  if (compression != 0)
    return fail(fmt::format("PSD: composite compression {} is not supported, only raw",
                            compression));
  const uint64_t plane = uint64_t{width} * height;
  // All declared planes must be present, including those past the fourth that are not used. Bytes
  // after the last plane are tolerated.
  if (channels * plane + compression_at + 2 > size) return fail("PSD: composite is truncated");

  DecodedImage image;
  image.width = width;
  image.height = height;
  try {
    // Filling with 255 supplies the opaque alpha that the three-channel loop leaves unwritten.
    image.pixels.assign(plane * 4, 255);
  } catch (const std::bad_alloc&) {
    return fail(fmt::format("PSD: out of memory for {} x {} pixels", width, height));
  }
  // Planes lie back to back, so pixel i is gathered from the same index in each. For 2 x 1 pixels,
  // planes 10 20, 30 40, 50 60 give a first pixel of 10, 30, 50.
  const uint8_t* r = data + compression_at + 2;
  const uint8_t* g = r + plane;
  const uint8_t* b = g + plane;
  uint8_t* out = image.pixels.data();
  if (channels >= 4) {
    const uint8_t* a = b + plane;
    // Colour is copied as stored and is not multiplied by alpha.
    for (uint64_t i = 0; i < plane; ++i, out += 4) {
      out[0] = r[i];
      out[1] = g[i];
      out[2] = b[i];
      out[3] = a[i];
    }
  } else {
    for (uint64_t i = 0; i < plane; ++i, out += 4) {
      out[0] = r[i];
      out[1] = g[i];
      out[2] = b[i];
    }
  }
  return image;
}

}  // namespace vx
